* DMA setup with long addresses and byte selectors; data tables
DMAP0    EQU   $4300
BBAD0    EQU   $4301
A1T0L    EQU   $4302
A1B0     EQU   $4304
DAS0L    EQU   $4305
MDMAEN   EQU   $420B
VMAIN    EQU   $2115
VMADDL   EQU   $2116
WRAM     EQU   $7E2000
         ORG   $8000
         SEP   #$20
         REP   #$10
         MX    %10
DMA      LDA   #$80
         STA   VMAIN
         LDX   #$0000
         STX   VMADDL
         LDA   #$01
         STA   DMAP0
         LDA   #$18
         STA   BBAD0
         LDX   #GFX
         STX   A1T0L
         LDA   #^GFX
         STA   A1B0
         LDX   #GFXEND-GFX
         STX   DAS0L
         LDA   #<GFX
         LDA   #>GFX
         LDA   #$01
         STA   MDMAEN
         LDAL  WRAM
         STAL  WRAM+1
         LDA   WRAM,X
         LDA   >WRAM,X
         ORAL  $000010
         CMPL  $7E0000,X
         LDA   !$0012
         LDA   $12
         LDA   $0012
         REP   #$20
         MX    %00
         LDA   #>GFX
         LDA   #^GFX
         LDA   #GFXEND-GFX/2
         RTS
GFX      HEX   00112233445566778899AABBCCDDEEFF
         DA    GFX,GFXEND
         DB    $12,-1,"A"
         ADRL  WRAM
GFXEND   DFB   <GFX,>GFX
* String and fill directives, ending with a checksum byte
TITLE    STR   'Hello'
LTITLE   STRL  "IIgs"
CSTR     ASC   'Line one',0D,00
         ASC   "Hi",8D
KEYWORD  DCI   'LIST'
         DCI   "RUN"
INVT     INV   'AB@'
FLASH    FLS   'OK'
BACKW    REV   'abc'
         REV   "xyz"
         HEX   0102,0A0B
FILL     DS    4,$FF
         DS    2
         DDB   $1234,TITLE
         ADR   $123456
         DA    -2
         CHK
