* A DUM block, ERR lines, Data and Variable lines, conditionals and
* labelled directives that only a macro or a Lup makes
         ORG   $1000
OPEN     MAC
         DUM   ]1
         <<<
CLOSE    MAC
         DEND
         <<<
PICK     MAC
         DO    ]1
         DB    1
         ELSE
         DB    2
         FIN
         <<<
ENTRY    MAC
SPOT     ANOP
         ERR   *-SPOT
         DA    SPOT
         <<<
         OPEN  $80
PTR      DS    2
CNT      DS    1
         CLOSE
START    LDA   PTR
         STA   CNT
         PICK  0
         PICK  1
]V       =     1
         LUP   2
]V       =     ]V*2
         DB    ]V
         ERR   ]V&1
         --^
         ENTRY
         RTS
