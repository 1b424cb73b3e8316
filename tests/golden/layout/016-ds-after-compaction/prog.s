* The LDA shrinks to its direct-page form in a later pass; the DS count
* between the two labels above it follows.
START    LDA   DPVAR
END
         DS    END-START,$EE
         DUM   $20
DPVAR    DS    1
         DEND
