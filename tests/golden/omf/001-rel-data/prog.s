* Relocatable data: addresses of labels as words, long addresses and bytes
         REL
         DSK   data
table    DA    first,second
         DW    second+1
         DDB   first
         ADR   table
         ADRL  second
         DFB   <second,>second
first    HEX   0102
second   DA    $1234
