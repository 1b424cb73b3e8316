* Direct-page pointers, indirect modes, stack frames, jump tables
PTR      EQU   $10
LPTR     EQU   $14
TMP      EQU   $20
INIDISP  EQU   $2100
         ORG   $8000
         MX    %00
RESET    SEI
         CLC
         XCE
         REP   #$30
         LDA   #$0000
         TCD
         LDA   #$1FFF
         TCS
         PEA   $7E7E
         PLB
         PLB
         PEA   MSG
         PEA   ^MSG
         PER   DONE-1
         PEI   (PTR)
         JSR   COPY
         JSL   FAR
         LDA   (PTR),Y
         STA   [LPTR],Y
         LDA   (PTR,X)
         ORA   (PTR)
         EOR   [LPTR]
         LDA   TMP,X
         LDX   TMP,Y
         STX   TMP
         STY   TMP,X
         LDA   3,S
         STA   (1,S),Y
         ADC   #$0100
         SBC   $1234,Y
         LDX   #2
         JSR   (TABLE,X)
         JMP   (TABLE,X)
COPY     LDX   #MSG
         LDY   #$2000
         LDA   #$000F
         MVN   $00,$7E
         LDX   #MSG+15
         LDY   #$200F
         LDA   #$000F
         MVP   $00,$7E
         RTS
FAR      PHB
         PHK
         PLB
         SEP   #$20
         LDA   #$0F
         STA   INIDISP
         REP   #$20
         PLB
         RTL
DONE     JML   RESET
         JMP   [$0010]
         JMP   ($FFFC)
TABLE    DA    COPY,FAR,DONE
MSG      ASC   'HELLO, WORLD 16!'
LOADER   LDX   #RUNSTART
         LDY   #$0300
         LDA   #RUNEND-RUNSTART-1
         MVN   $00,$00
         JMP   $0300
RUNSTART
         ORG   $0300
RUN      LDA   #HIMSG
         JSR   PRINT
         BRA   RUN
PRINT    RTS
HIMSG      ASC   "HI"
         ORG
RUNEND   DA    LOADER,RUN,RUNEND
