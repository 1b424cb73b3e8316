* a binary file per segment: both branches of first.s miss their external
 TYP $06
 ASM first.s
 ASM second.s
