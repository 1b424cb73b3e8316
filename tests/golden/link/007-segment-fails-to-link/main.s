* calls a routine no segment declares with ENT
helper EXT
 ORG $1000
 JSR helper
 RTS
