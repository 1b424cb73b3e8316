* A forward branch one byte too far
         ORG   $2000
         BNE   far
         LUP   42
         LDA   $1234
         --^
         NOP
         NOP
far      RTS
