 TYP $06
 ASM one.s
 ASM two.s
