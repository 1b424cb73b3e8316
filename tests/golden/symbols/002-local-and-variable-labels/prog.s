* symbols sample
COUNT    EQU   3
SIZE     =     COUNT*2
         ORG   $1000
START    LDX   #COUNT
:LOOP    DEX
         BNE   :LOOP
         LDA   #SIZE
NEXT     LDY   #0
:LOOP    INY
         CPY   #SIZE+1
         BNE   :LOOP
]V       =     1
         LDA   #]V
]V       =     ]V+1
         LDA   #]V
]L       NOP
         BRA   ]L
]L       NOP
         BRA   ]L
]HERE    =     *
         JMP   ]HERE
WAIT     MAC
:W       DEX
         BNE   :W
         <<<
         WAIT
         WAIT
         RTS
