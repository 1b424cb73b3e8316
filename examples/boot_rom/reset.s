* reset.s: what the processor runs after a reset. It starts in emulation
* mode with the data bank and the program bank at 0.
         ENT   RESET,IGNORE
RESET    SEI                ; no interrupts while we set up
         CLC
         XCE                ; native mode
         REP   #$30         ; 16-bit A, X and Y
         LDX   #$01FF
         TXS                ; stack at the top of page 1
         LDA   #0
         TCD                ; direct page at $0000
         SEP   #$20         ; 8-bit accumulator for the byte copy
         LDX   #0
:COPY    LDA   BANNER,X     ; copy the banner and its 00 to RAM at $0400
         STA   $0400,X
         BEQ   :DONE
         INX
         BRA   :COPY
:DONE    STP                ; done: stop the processor
IGNORE   RTI                ; interrupts and BRK/COP: nothing to do
BANNER   ASC   'READY'
         HEX   00
