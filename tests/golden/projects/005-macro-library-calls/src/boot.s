* calls through PMC and >>> with one or more parameters
         ORG   $0300
         USE   Std.Macs
         MX    %00
         PMC   PUSHW,#;$1234
         >>>   PUSHW.VALUE
         COPY  VALUE;SCREEN
         COPY  VALUE;SCREEN;SCREEN+2
         IF    MX=0
         XBA
         FIN
         RTS
VALUE    DW    $BEEF
