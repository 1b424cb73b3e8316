* follows part1: assembled at $2100
here NOP
 JMP here
 DA *
