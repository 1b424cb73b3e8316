         ORG   $1000
         LUP   27
L@       NOP
         --^
         RTS
