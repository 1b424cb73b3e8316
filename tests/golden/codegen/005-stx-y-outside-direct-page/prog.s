* STX has no absolute,Y form: its operand must lie in the direct page
         ORG   $1000
         LDX   $12,Y
         STX   $1234,Y
