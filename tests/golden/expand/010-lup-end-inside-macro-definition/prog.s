* A Lup's end is looked for among the lines that follow it, the lines of a
* macro definition included: the LUP of INNER's body ends the search.
         ORG   $1000
         LUP   2
INNER    MAC
         LUP   3
         NOP
         --^
         <<<
         NOP
         --^
         RTS
