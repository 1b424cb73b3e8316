* Branches at the limits of their reach, local and variable labels
         ORG   $0300
         MX    %11
MAIN     LDX   #$08
:LOOP    DEX
         BNE   :LOOP
         BEQ   :FAR
         DS    127
:FAR     LDY   #$00
]L       INY
         CPY   #$10
         BCC   ]L
]L       DEY
         BNE   ]L
         BRA   NEXT
BACK     DS    125
         BRA   BACK
NEXT     LDA   #$01
:LOOP    ASL
         BCC   :LOOP
         BRL   LATER
         BVS   NEXT
         BVC   NEXT
         BMI   NEXT
         BPL   NEXT
         BLT   NEXT
         BGE   NEXT
         BRA   *
         BRA   *+2
LATER    BRL   MAIN
BK2      NOP
         DS    125
         BRA   BK2
         RTS
