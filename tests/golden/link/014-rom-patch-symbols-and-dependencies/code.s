* 19 bytes: the last three fall beyond BSZ
reset SEI
 CLC
 XCE
 LDA #$1234
 STA $2100
 JMP reset
 NOP
 NOP
 NOP
 NOP
 NOP
 NOP
 NOP
 NOP
