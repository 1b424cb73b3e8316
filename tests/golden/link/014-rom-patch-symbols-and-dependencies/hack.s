LIVES    EQU   $0DBE
patch    LDA   #$09
         STA   LIVES
         RTS
