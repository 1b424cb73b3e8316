* Two patches into a ROM of two sections, copied from a smaller base ROM
 MAP ROM1 $C000 $C0FF
 MAP ROM2 $E000 $E0FF
 RMI base.rom
 RMO patched.rom
 DSK CODE
 ORG $E000
 BSZ $10
 ROM ROM2
 ASM code.s
 DSK TABLE
 ORG $C080
 ROM rom1
 ASM table.s
