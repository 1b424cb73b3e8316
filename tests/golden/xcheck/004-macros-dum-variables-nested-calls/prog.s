* Macros with parameters and a DUM block of direct-page variables
MOVW     MAC
         LDA   ]1
         STA   ]2
         <<<
ADDW     MAC
         CLC
         LDA   ]1
         ADC   ]2
         STA   ]3
         EOM
PUSHL    MAC
         PEA   ^]1
         PEA   ]1
         <<<
         DUM   $0040
XPOS     DS    2
YPOS     DS    2
SPEED    DS    2
COUNT    DS    1
         DEND
         DUM   $1000
TABLE    DS    $20
BUFFER   DS    $100
         DEND
         ORG   $1800
         REP   #$30
         MX    %00
INIT     MOVW  #$0000;XPOS
         MOVW  #100;YPOS
         MOVW  #$0003;SPEED
STEP     ADDW  XPOS;SPEED;XPOS
         ADDW  YPOS;#2;YPOS
         LDA   XPOS,Y
         STA   XPOS,X
         LDX   COUNT,Y
         STZ   TABLE,X
         STA   BUFFER+2
         PUSHL BUFFER
         SEP   #$20
         DEC   COUNT
         INC   COUNT,X
         LSR   BUFFER
         ROL   TABLE,X
         TSB   XPOS
         TRB   TABLE
         BIT   #$80
         BIT   YPOS,X
         REP   #$20
         CPX   TABLE
         CPY   COUNT
         RTS
         SEP   #$30
WAIT     MAC
         LDX   #]1
LOOP     DEX
         BNE   LOOP
         <<<
CLEAR    MAC
         LDA   #0
         LDY   #]2
]C       STA   (]1),Y
         DEY
         BPL   ]C
         WAIT  ]0
         <<<
PTR      EQU   $F0
         MX    %11
START    CLEAR PTR;$10
         WAIT  $20
         PMC   WAIT,$30
         >>>   CLEAR.PTR;$08
         RTS
