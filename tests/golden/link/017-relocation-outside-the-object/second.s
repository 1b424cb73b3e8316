* eight bytes from $8000; the ORG puts the last JSR's operand at $9001
far EXT
 JSR far
 LDA #0
 ORG $9000
 JSR far
