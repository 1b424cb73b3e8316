         DO    MONO
         LDX   #$03
         ELSE
         LDX   #$04
         FIN
         RTS
