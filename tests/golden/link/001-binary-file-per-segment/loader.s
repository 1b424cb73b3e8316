* the loader
 ORG $1000
start LDA #$12
 STA $34
 BRA start
