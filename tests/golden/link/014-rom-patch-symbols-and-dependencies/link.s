* A ROM patch: absolute addresses in the symbol file, and the input ROM
* among the prerequisites of the output ROM
 MAP BANK0 $8000 $80FF
 RMI game.rom
 RMO hacked.rom
 DSK HACK
 ORG $8010
 ROM BANK0
 ASM hack.s
