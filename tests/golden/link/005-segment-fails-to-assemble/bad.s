* the second segment has an unknown line
 ORG $2000
 LDA #1
 FOO 12
 RTS
