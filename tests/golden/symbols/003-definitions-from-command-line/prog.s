* DEBUG takes the value given on the command line; LEVEL and FAST, which
* the source lacks, are defined by it
DEBUG    EQU   0
         ORG   $1000
         DO    DEBUG
         LDA   #1
         ELSE
         LDA   #0
         FIN
         DO    FAST
         LDX   #LEVEL
         FIN
         RTS
