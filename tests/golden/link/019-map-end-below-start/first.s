* patched into ROM1
reset SEI
 JMP reset
