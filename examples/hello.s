* hello.s: copies a zero-terminated message into a buffer, one byte at a
* time, and returns. Call it with JSL while the processor is in native
* mode; it keeps the caller's data bank and register widths.
         ORG   $2000
START    PHB               ; keep the caller's data bank
         PHK
         PLB               ; data bank = the bank this code runs in
         PHP               ; keep the caller's register widths
         SEP   #$20        ; 8-bit accumulator: one byte per LDA/STA
         REP   #$10        ; 16-bit index registers
         LDX   #0
LOOP     LDA   MSG,X
         STA   BUFFER,X
         BEQ   DONE        ; the terminating 00 is copied, then we stop
         INX
         BRA   LOOP
DONE     PLP               ; the caller's widths again
         PLB               ; and the caller's data bank
         RTL
MSG      ASC   'HELLO, 65816!'
         HEX   00
MSGEND
BUFFER   DS    MSGEND-MSG  ; room for the message and its terminator
