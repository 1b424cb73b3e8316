* A body that closes one block too many, and one that opens two
CLOSE    MAC
         NOP
         FIN
         <<<
OPEN     MAC
         DO    1
         DO    1
         <<<
