* Code may end exactly at the end of the bank.
         ORG   $FFFB
         LDA   $1234
         DA    $5678
