* A small 65816 program: copies a message to a buffer and returns.
         ORG   $2000
         MX    %00
START    CLC
         XCE
         REP   #$30
         LDX   #0
LOOP     LDA   MSG,X
         STA   BUFFER,X
         INX
         INX
         CPX   #MSGEND-MSG
         BNE   LOOP
         SEP   #$30
         RTL
MSG      ASC   'HELLO, 65816!'
MSGEND   HEX   00
BUFFER   DS    16
