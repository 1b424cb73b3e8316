* The first ORG moves both positions, a later one only the assembly address.
         NOP
FIRST    DA    FIRST
         ORG   $1000
START    NOP
         ORG   $2000
MOVED    NOP
         ORG
BACK     NOP
         DA    FIRST,START,MOVED,BACK
         ORG   $20000
LONG     ADRL  LONG
AFTER
         ERR   AFTER-$20004
