* Forward references into the direct page, a width-aware macro,
* emulation-mode return, code ending at the top of the bank
LDI      MAC
         IF    MX<2
         LDA   #]1
         ELSE
         LDA   #<]1
         FIN
         <<<
DEBUG    EQU   0
         ORG   $FF00
RESET    CLC
         XCE
         REP   #$30
         LDI   $1234
         LDA   FWD
         STA   FWD,X
         LDX   FWD,Y
         LDA   (FWD),Y
         BIT   FWD
         BNE   OVER
         DO    DEBUG
         BRK   $00
         FIN
         DS    125
OVER     SEP   #$20
         LDI   $5678
         SEC
         XCE
         LDA   #$12
         LDX   #$34
         JMP   RESET
         RTI
         DS    \,$EA
         DUM   $0044
FWD      DS    2
         DEND
