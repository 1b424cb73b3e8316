* prog, prog_Output.txt and the record from an earlier run stay as they
* were: the branch misses its target
         ORG   $1000
start    LDA   #$01
         DS    200
         BNE   start
         RTS
