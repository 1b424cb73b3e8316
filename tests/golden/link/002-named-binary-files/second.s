* follows first: assembled at $2100
here NOP
 JMP here
 DA *
