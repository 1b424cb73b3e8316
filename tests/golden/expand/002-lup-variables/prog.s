* Lup loops counting with variables
         ORG   $3000
]N       =     0
]H       =     $10
START    LUP   3
]N       =     ]N+1
X@       LDA   #]N
         ADC   ]H
         --^
         LUP   2
LOOP     DEX
         BNE   LOOP
FINISH   --^
ZERO     LUP   0
         NOP
NONE     --^
         LDA   #ZERO-START
         LDA   #FINISH-START
         RTS
