* Calls and jumps to labels of a relocatable source
         REL
         DSK   jumps
         XC
         XC
start    JSR   sub
         JMP   later
         JSL   sub
         JML   start
later    JMP   (table)
sub      RTS
table    DA    start,sub
