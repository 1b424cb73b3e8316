* one OMF file of two segments
 TYP $B3
 DSK PROG
 ASM a.s
 LNA Main
 SNA Code
 ASM b.s
 KND $0001
