         ORG   $1000
         RTS
