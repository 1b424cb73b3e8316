* The symbols of an OMF file: addresses relative to each segment
 TYP $B3
 DSK PROG
 ASM main.s
 SNA Main
 ASM lib.s
 SNA Library
