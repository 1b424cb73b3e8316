* second project: structures and local labels
         ORG   $08E0
         USE   ..\Macros\Move
         DUM   $10
PX       DS    2
PY       DS    2
         DEND
         DUM   0
O_NAME   DS    8
O_HP     DS    1
O_SIZE   DS    0
         DEND
MAIN     LDX   #O_SIZE
:LOOP    LDA   O_HP,X
         STA   PX
         DEX
         BPL   :LOOP
         MOVE  PX;PY
         ERR   O_SIZE-9
         ERR   *-$08E0/$1000
NAMES    ASC   "AB",00,'cd',8D
         DCI   "XY",0D
         STR   'HELLO',00
         DS    \
TBL      DA    NAMES,TBL,*
]A       =     $10
         LUP   3
E@       DB    ]A
]A       =     ]A+$10
         --^
         DW    TBL+1
