* One byte past the end of the bank is refused.
         ORG   $FFFB
         LDA   $1234
         DA    $5678
         NOP
