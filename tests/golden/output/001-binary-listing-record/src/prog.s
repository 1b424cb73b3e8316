* Output files of a single source
         MX    %11
         ORG   $1000
start    LDA   #$12           ; load
loop     DEX
         BNE   loop
         JMP   start
table    DA    start,loop     ; two addresses
         DS    6,$55
         HEX   0102030405060708090A
