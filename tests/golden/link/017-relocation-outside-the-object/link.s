* a binary file per segment; first and second from an earlier run, and
* their record, stay as they were
 TYP $06
 ASM first.s
 ASM second.s
 ASM third.s
