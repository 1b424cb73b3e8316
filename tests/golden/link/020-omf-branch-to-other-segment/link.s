* one OMF file
 TYP $B3
 DSK PROG
 ASM a.s
 ASM b.s
 ASM c.s
