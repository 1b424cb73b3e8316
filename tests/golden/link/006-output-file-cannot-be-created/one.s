* written
 ORG $300
 RTS
