* Master source of a small game
DEBUG    =     1
         ORG   $2000
         USE   Util.Macs
         PUT   lib\Screen
         PUT   data/tables.s
START    CLC
         XCE
         REP   #$30
         MX    %00
         LDA   #VALUE
         STA   PTR
         DO    DEBUG
         BRK   $00
         ELSE
         NOP
         FIN
         WAIT  3
         JSR   INIT
         RTS
PTR      DA    0
         DUM   0
REC_X    DS    2
REC_Y    DS    2
REC_LEN  =     *
         DEND
         ERR   REC_LEN-4
ICON     PUTBIN data/icon.bin
