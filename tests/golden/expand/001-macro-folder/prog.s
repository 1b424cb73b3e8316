* Macros from the macro folder and from the source
         ORG   $1000
         USE   LIB.Macs
INC2     MAC
INCTWO   MAC
         INX
         INX
         EOM
COUNT    MAC
         DB    ]0
         EOM
         PUTC  "A";0
         PMC   PUTC,"B";2
         >>>   TWICE."C";4
         WAITX
         WAITX
         INC2
         INCTWO
         COUNT A;;C
         COUNT
         RTS
