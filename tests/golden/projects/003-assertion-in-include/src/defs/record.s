         DUM   0
R_ID     DS    1
R_FLAGS  DS    1
R_PTR    DS    2
R_EXTRA  DS    1
REC_SIZE DS    0
         DEND
         ERR   REC_SIZE-4       ; the loader expects 4 bytes
