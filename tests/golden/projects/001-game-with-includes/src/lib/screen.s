VALUE    =     $1234
INIT     SEP   #$20
         MX    %10
         LDA   #$41
         STA   $E0C000
         REP   #$20
         MX    %00
         RTS
