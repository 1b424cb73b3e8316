* A direct-page form whose operand lies outside page 0
         ORG   $1000
         LDA   ($12),Y
         LDA   ($1234),Y
         RTS
