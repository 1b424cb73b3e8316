* both segments patched into a ROM
 MAP LOW $2000 $20FF
 RMO out.rom
 DSK GAME
 ORG $2000
 ROM LOW
 ASM first.s
 ASM second.s
