 TYP $06
 ASM main.s
 ASM lib.s
