CLEAR    MAC
         STZ   $00
         <<<
SET      MAC
         LDA   #1
         STA   $00
