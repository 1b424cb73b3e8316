* a last segment
 ORG $2000
 RTS
