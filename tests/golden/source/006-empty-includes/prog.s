* Empty files add no code
 ORG $1000
 PUT empty
 PUT nul.s
 PUTBIN empty.bin
 LDA #2
 RTS
