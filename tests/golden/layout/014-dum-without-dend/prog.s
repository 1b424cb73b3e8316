         DUM   $10
PTR      DS    2
