* A macro that counts with a variable of its own
         ORG   $1000
BYTES    MAC
]C       =     ]1
         LUP   2
]C       =     ]C+1
         DB    ]C
         --^
         EOM
         BYTES 3
         BYTES $20
         RTS
