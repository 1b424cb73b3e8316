* beeps.s: a routine that sounds the system beep three times.
         DSK   BEEPS        ; names this segment's listing
         ENT   BEEPS        ; the routine main.s calls
         MX    %00          ; called from 16-bit native code
BEEPS    PHB                ; keep the caller's data bank
         PHK
         PLB                ; data bank = this segment's bank, for COUNT
         LDA   #3
         STA   COUNT
:AGAIN   LDX   #$2C03       ; SysBeep, Miscellaneous Tool Set
         JSL   $E10000      ; tool dispatcher
         DEC   COUNT
         BNE   :AGAIN       ; 3, 2, 1: three beeps
         PLB
         RTL
COUNT    DA    0
