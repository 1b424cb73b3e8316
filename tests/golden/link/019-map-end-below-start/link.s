* the second section ends below its start
 MAP ROM1 $C000 $C0FF
 MAP ROM2 $E0FF $E000
 RMO out.rom
 DSK CODE
 ORG $C000
 ROM ROM1
 ASM first.s
