* the message of the failed fixup names a line of the first segment
 TYP $06
 ASM a.s
 ASM b.s
 ASM c.s
