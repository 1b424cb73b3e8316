* 256 bytes at $2000 (8-bit accumulator)
 LDA #$01
 DS 254
