* Every warning of -W and -Wunused, on lines that still assemble.
         ORG   $1000
         MX    %11
START    LDA   $E12000      ; bank $E1 is dropped
         LDA   #300         ; does not fit the 8-bit accumulator
         LDY   #$FF         ; fits
COPY     MAC
         LDA   ]1
         STA   ]2
         <<<
         COPY  $10;$12;$14  ; ]3 is never used
         LDA   END-START    ; the length, not memory
         LDA   #END-START
SPARE    NOP
END      RTS
