* link.s: the 8 KB boot ROM of a small 65816 machine, made of two
* patches: the reset code and the vector table.
         MAP   CODE $E000 $FFDF     ; the routines
         MAP   VECTORS $FFE0 $FFFF  ; the processor's vectors
         RMO   boot.rom             ; the ROM image to create or update
         DSK   RESETCODE
         ORG   $E000
         BSZ   $1FE0                ; must not run into the vectors
         ROM   CODE
         ASM   reset.s
         DSK   VECTABLE
         ORG   $FFE0
         ROM   VECTORS
         ASM   vectors.s
