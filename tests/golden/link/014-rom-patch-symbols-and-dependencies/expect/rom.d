patched.rom rom.sym: link.s code.s table.s base.rom

link.s:

code.s:

table.s:

base.rom:
