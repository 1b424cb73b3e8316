* Several relocations made by one line
         REL
         DSK   many
         XC
         XC
move     MVN   first,second
         DA    first,second,move
         ADRL  first,second
first    DS    2
second   DS    2
