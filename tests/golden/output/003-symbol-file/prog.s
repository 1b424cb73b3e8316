* Labels, equates and entries by address; local and variable labels,
* and an equate conditional assembly leaves out, are not symbols
SCREEN   EQU   $E12000
COUNT    =     3
         DO    0
HIDDEN   EQU   9
         FIN
         ORG   $2000
start    LDX   #COUNT
:loop    DEX
         BNE   :loop
]v       =     1
         JSR   sub
         RTS
         ORG   $1800
sub      LDAL  SCREEN
         RTS
main     ENT
table    DA    start,sub
