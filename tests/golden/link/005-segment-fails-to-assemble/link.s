 TYP $06
 ASM good.s
 ASM bad.s
