* two segments of one named binary file, then a ROM section
 TYP $06
 DSK GAME
 ORG $2000
 ASM first.s
 ASM second.s
