* MONO is defined by one segment only; the command line reaches both
 TYP $06
 DSK GAME
 ORG $2000
 ASM first.s
 ASM second.s
