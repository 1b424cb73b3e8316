* Direct-page variables laid out with DUM, used through the modes that
* exist only on the direct page.
         ORG   $1000
         DUM   $20
PTR      DS    2
TABLE    DS    2
COUNT    DS    1
         DEND
         LDA   (PTR)
         ADC   (PTR)
         SBC   [PTR]
         CMP   (TABLE,X)
         STA   (TABLE,X)
         LDX   COUNT
         STX   COUNT,Y
         STY   COUNT,X
         PEI   (PTR)
         RTS
