* has the routine but does not export it
 ORG $2000
helper RTS
