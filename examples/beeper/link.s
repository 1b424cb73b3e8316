* link.s: a GS/OS application (an S16 file) of two segments, written as
* one OMF load file with an ExpressLoad segment in front.
         TYP   $B3          ; S16, a GS/OS application (the default type)
         XPL                ; add the ExpressLoad segment
         DSK   BEEPER       ; the OMF file to write
         ASM   main.s       ; segment 2 (the first after ExpressLoad)
         SNA   MAIN
         ASM   beeps.s      ; segment 3
         SNA   BEEPS
         KND   $1000        ; a static code segment
