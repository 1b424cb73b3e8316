* the ROM goes to a folder that does not exist
 MAP BOOT $F000 $FFFF
 RMO nowhere\boot.rom
 DSK A
 ORG $F000
 ROM BOOT
 ASM first.s
 DSK B
 ORG $F800
 ROM BOOT
 ASM last.s
