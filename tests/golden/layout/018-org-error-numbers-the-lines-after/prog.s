* An ORG whose address cannot be worked out stops the address walk; the
* listing of the failed run still numbers every active line after it.
         ORG   $1000
         DO    0
         NOP
         NOP
         FIN
         LDA   $1234
         ORG   NOWHERE
         NOP
         DO    0
         INX
         FIN
         RTS
