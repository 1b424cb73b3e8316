* 128 bytes ahead, then 129 bytes back
ahead EXT
back EXT
 ORG $8000
 BRA ahead
 BRA back
