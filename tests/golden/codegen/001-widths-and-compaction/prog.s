* Widths, compaction and branches
         ORG   $1000
ZP       EQU   $80
start    LDA   #$12
         MX    %00
         LDA   #$1234
         LDX   #$12
         REP   #$30
         SEP   #$20
         LDA   #$34
         LDY   #$5678
         LDA   ZP
         LDA   $0012
         LDA:  $12
         LDA   !$12
         LDA   data,Y
         STA   (ZP),Y
         JMP   ($12,X)
         JMP   [$12]
         JML   ($1234)
         JMP   ($1234)
         MVN   $01,$02
loop     DEX
         BNE   loop
         BRL   start
         PER   start
         SEC
         XCE
         LDA   #$12
         JSL   start
         BRA   fwd
         NOP
fwd      RTS
data     DA    $1234
