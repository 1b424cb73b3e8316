* IIgs-style start: switch to native mode, clear the SHR screen
SHRBASE  EQU   $E12000
NEWVIDEO EQU   $C029
BORDER   EQU   $C034
SCB      EQU   $E19D00
         ORG   $2000
START    CLC
         XCE
         REP   #$30
         MX    %00
         PHB
         PHK
         PLB
         LDA   #$0000
         LDX   #$7CFE
:LOOP    STAL  SHRBASE,X
         DEX
         DEX
         BPL   :LOOP
         SEP   #$20
         MX    %10
         LDA   #$C1
         STAL  NEWVIDEO
         LDA   BORDER
         AND   #$F0
         ORA   #$01
         STA   BORDER
         REP   #$20
         MX    %00
         LDX   #$00C6
]CLR     STZ   SCB,X
         DEX
         DEX
         BPL   ]CLR
         LDA   #$1234
         STA   >SCB
         LDA   >SCB+2,X
         PLB
         SEC
         XCE
         LDA   #$12
         RTL
