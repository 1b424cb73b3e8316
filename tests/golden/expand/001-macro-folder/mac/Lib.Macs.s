* Library of macros: found through USE LIB.Macs in the macro folder
SCREEN   EQU   $0400
PUTC     MAC
         LDA   #]1
         STA   SCREEN+]2
         <<<
WAITX    MAC
LOOP     DEX
         BNE   LOOP
         <<<
TWICE    MAC
         PUTC  ]1;]2
         PUTC  ]1;]2+1
         EOM
COUNT    MAC
         DB    ]0
         <<<
UNCLOSED MAC
         NOP
