* The branch reaches once the loads take the direct page
         ORG   $2000
         BNE   far
         LUP   42
         LDA   $0080
         --^
         NOP
         NOP
far      RTS
