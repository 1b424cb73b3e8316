 ORG $1000
 PUT sub\inc
 RTS
