* branches to routines of the next segment
far EXT
near EXT
 ORG $1000
 BRA far
 BRL near
 LDA near
 RTS
