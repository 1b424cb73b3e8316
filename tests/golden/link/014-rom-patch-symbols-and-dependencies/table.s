* a zero DS keeps the ROM bytes, a filled DS is written
 HEX 11223344
 DS 4
 DS 2,$EA
 CHK
