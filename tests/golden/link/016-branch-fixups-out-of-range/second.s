* back at $7F83, ahead at $8082
 ORG $7F83
back ENT
 NOP
 DS 254
ahead ENT
 RTS
