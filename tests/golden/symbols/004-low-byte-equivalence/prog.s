* An equivalence written "<value" stands for the low byte of the value
* wherever it is used; "<" written in an operand is unchanged
ColdBootOffset = <$07FE
NextOffset = ColdBootOffset+1
         ORG   $1000
         MX    %11
         ldy   #ColdBootOffset
         LDA   #NextOffset
         LDX   #1+ColdBootOffset
         LDA   ColdBootOffset
         dfb   ColdBootOffset
         DW    ColdBootOffset,NextOffset
         LDY   #<$07FE
         REP   $30
         MX    %00
         LDY   #ColdBootOffset
         LDY   #<$07FE
