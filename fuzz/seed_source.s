* a source using the macro folder and the include
         ORG   $1000
         USE   Lib.Macs
         PUT   inc.s
         PUTC  "A";0
         TWICE "B";2
         JSR   shared
         LDA   table
         RTS
