* the routines; far lies beyond the reach of a short branch from a.s
 ORG $9000
near ENT
 RTS
 DS $100
far ENT
 RTS
