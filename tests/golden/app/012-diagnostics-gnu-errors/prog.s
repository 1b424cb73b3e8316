* Counts down; the loop names its counter wrongly.
         ORG   $1000
COUNTER  EQU   $10
         LDX   #8
LOOP     DEC   COUNTR
         DEX
         BNE   LOOP
         RTS
