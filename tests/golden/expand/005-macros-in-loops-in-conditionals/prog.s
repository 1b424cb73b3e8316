* Macros inside loops inside conditionals
         ORG   $2000
FLAG     EQU   1
]I       =     0
STORE    MAC
         IF    #=]1
         LDA   ]1
         ELSE
         LDA   #]1
         FIN
         STA   ]2
         <<<
         DO    FLAG
         STORE #5;$20
         LUP   3
]I       =     ]I+1
         STORE ]I;$10+]I
         --^
         ELSE
         BRK   $00
         FIN
         DO    FLAG-1
         LUP   2
         STORE #1;$30
         --^
         FIN
         RTS
