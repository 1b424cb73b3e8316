* three segments and XPL: numbered from 2, ExpressLoad is #1
 XPL
 DSK PROG
 ASM a.s
 ASM b.s
 SNA Two
 ASM c.s
