* the second definition
 ORG $2000
 NOP
dup ENT
 RTS
