* Tool calls, a stack frame addressed with stack-relative modes, a Lup table
TOOL     MAC
         LDX   #]1
         JSL   $E10000
         <<<
PARMS    EQU   5
RESULT   EQU   PARMS+4
         ORG   $0800
         REP   #$30
         MX    %00
MAIN     PHA
         PHA
         PEA   $0000
         PEA   $1234
         JSR   SUM
         PLA
         PLA
         TOOL  $0203
         BCS   ERROR
         LDA:  $0012
         STZ:  $0034,X
         ASL   A
         ASL
         INC
         DEC   A
         XBA
         TXY
         TYX
         TCS
         TSC
         TDC
         PHD
         PLD
         PHX
         PLY
         PHP
         PLP
         WAI
         BRK   $01
         COP   $02
         WDM   $03
         RTL
ERROR    STP
SUM      PHD
         TSC
         TCD
         LDA   PARMS
         CLC
         ADC   PARMS+2
         STA   RESULT
         LDA   PARMS,S
         ADC   (PARMS+2,S),Y
         STA   RESULT,S
         PLD
         RTS
]N       =     0
SQUARES  LUP   4
]N       =     ]N+1
         DA    ]N*]N
         --^
WIDTH    EQU   320
HEIGHT   EQU   200
ROWB     EQU   WIDTH/2
FLAGS    EQU   %1010_0101
CALC     LDA   #ROWB*HEIGHT
         LDX   #{WIDTH*HEIGHT}/2
         LDY   #{1+2*3}
         LDA   #FLAGS&$0F
         ORA   #FLAGS.$100
         EOR   #$FF!$0F
         AND   #-1
         CMP   #3<5
         CMP   #5=5
         CMP   #4#5
         ADC   #'A'+1
         SBC   #-5+3
         LDA   TABLE+{2*4},X
         LDA   TABLE-1,Y
         STA   TABLE+ROWB
         RTS
TABLE    DA    WIDTH,HEIGHT,ROWB*HEIGHT,-1,CALC
         DB    FLAGS,FLAGS/2,"0"+9,'z'-'a'
         DDB   $1234,TABLE
         DFB   >TABLE,<TABLE,^TABLE
         DW    {10-4}*3
