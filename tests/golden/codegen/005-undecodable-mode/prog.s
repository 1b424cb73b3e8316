* STX has no absolute,Y form
         ORG   $1000
         LDX   $12,Y
         STX   $1234,Y
