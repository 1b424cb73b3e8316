 TYP $06
 ASM a.s
 ASM b.s
 ASM c.s
