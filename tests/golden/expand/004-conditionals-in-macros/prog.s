* Conditionals inside macro bodies
         ORG   $1000
LOAD     MAC
         IF    #=]1
         LDA   ]1
         ELSE
         LDA   ]1,X
         FIN
         <<<
WIDTH    MAC
         IF    MX&2
         DB    8
         ELSE
         DB    16
         FIN
         <<<
         LOAD  #$12
         LOAD  $12
         WIDTH
         MX    %00
         WIDTH
         DO    0
         LOAD  #1
         IF    A=A
         NOP
         ELSE
         BRK   $00
         FIN
         FIN
         RTS
