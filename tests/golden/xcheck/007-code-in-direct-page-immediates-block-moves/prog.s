* Code in the direct page: labels below $100, character and negative
* immediates, block moves between banks, long jumps through vectors
SRCBUF   EQU   $7E8000
DSTBUF   EQU   $7F0000
VECTOR   EQU   $0030
         ORG   $0040
ZVAR     DA    $0000
ZPTR     ADR   $7E8000
ENTRY    LDA   ZVAR
         STA   ZVAR+1
         LDA   [ZPTR],Y
         LDA   ZVAR,Y
         STA   ZVAR,X
         LDY   ZVAR
         STY   $40,X
         JMP   ZVAR
         JMP   (VECTOR)
         JMP   (ENTRY,X)
         JML   [VECTOR]
         JML   ENTRY
         JSL   ENTRY
         JSR   ENTRY
         SEP   #$30
         LDA   #'A'
         CMP   #"Z"+1
         LDX   #-1
         LDY   #$FF
         REP   #$30
         LDA   #-2
         LDA   #'AB'
         LDX   #"ok"
         LDA   #2+3*4
         MVN   SRCBUF,DSTBUF
         MVP   ^SRCBUF,^DSTBUF
         PEA   ENTRY
         PER   ENTRY
         BRA   ENTRY
