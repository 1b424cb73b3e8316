* the first definition
 ORG $1000
dup ENT
 RTS
