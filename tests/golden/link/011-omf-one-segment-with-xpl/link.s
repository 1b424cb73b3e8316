* XPL with one segment: no ExpressLoad, the segment is #1
 XPL
 DSK PROG
 ASM main.s
