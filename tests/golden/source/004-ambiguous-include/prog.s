 ORG $1000
 PUT inc.s
 RTS
