* vectors.s: the 16 vectors from $FFE0 to $FFFF.
         EXT   RESET,IGNORE
         DA    0,0          ; $FFE0 reserved
         DA    IGNORE       ; $FFE4 native COP
         DA    IGNORE       ; $FFE6 native BRK
         DA    IGNORE       ; $FFE8 native ABORT
         DA    IGNORE       ; $FFEA native NMI
         DA    0            ; $FFEC reserved
         DA    IGNORE       ; $FFEE native IRQ
         DA    0,0          ; $FFF0 reserved
         DA    IGNORE       ; $FFF4 emulation COP
         DA    0            ; $FFF6 reserved
         DA    IGNORE       ; $FFF8 emulation ABORT
         DA    IGNORE       ; $FFFA emulation NMI
         DA    RESET        ; $FFFC emulation RESET
         DA    IGNORE       ; $FFFE emulation IRQ and BRK
