 ORG $1000
SETC MAC
]C = ]1
 <<<
 SETC 5
 LDA #]C
 LUP 2
]C = ]C+1
 DFB ]C
 --^
 RTS
