* Two segments, one binary file each
 TYP $06
 AUX $2000
 XPL
 ASM loader.s
 SNA Boot
 ASM src\tables.s
