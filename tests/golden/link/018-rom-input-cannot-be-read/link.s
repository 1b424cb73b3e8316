* base.rom is missing: patched.rom from an earlier run stays as it was
 MAP ROM1 $C000 $C0FF
 RMI base.rom
 RMO patched.rom
 DSK CODE
 ORG $C000
 ROM ROM1
 ASM first.s
