* An external that no global label satisfies fails the link
 ORG $1000
FOO EXT
 JSR FOO
 RTS
