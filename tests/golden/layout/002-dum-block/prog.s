* Lines of a DUM block get their own addresses and no bytes.
         DUM   $10
PTR      DS    2
FLAG     DS    1
         DA    PTR
         ASC   'NOT EMITTED'
DONE     DEND
         LDA   FLAG
HERE     DA    PTR,FLAG,DONE,HERE
