MONO     EQU   0
         DO    MONO
         LDA   #$01
         ELSE
         LDA   #$02
         FIN
         RTS
