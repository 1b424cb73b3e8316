         ORG   $1000
         USE   MYLIB
         RTS
