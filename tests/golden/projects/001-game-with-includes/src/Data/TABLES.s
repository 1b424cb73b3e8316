TAB1     DA    $1234,START
TAB2     DW    1,2
TAB3     DDB   $ABCD
TAB4     DFB   1,$FF,-1
TAB5     HEX   00112233,44
MSG1     ASC   "Hi"
MSG2     ASC   'Hi'
MSG3     DCI   'OK'
MSG4     STR   "AB"
MSG5     STRL  'AB'
MSG6     REV   'ABC'
MSG7     INV   "AB"
MSG8     FLS   "AB"
]I       =     0
         LUP   4
]I       =     ]I+1
         DB    ]I*2
         --^
         DS    3,$EA
         CHK
