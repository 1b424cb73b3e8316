* main.s: the segment GS/OS starts. The loader calls it with JSL, in
* native mode with 16-bit registers.
         DSK   MAIN         ; names this segment's listing
         EXT   BEEPS        ; the routine of the segment beeps.s
         MX    %00          ; 16-bit accumulator and index registers
START    JSL   BEEPS        ; three beeps
         JSL   $E100A8      ; GS/OS call: Quit
         DA    $2029        ;   call number of Quit
         ADRL  QUITPARMS    ;   its parameter block
QUITPARMS DA   0            ; no parameters: back to the launcher
