* the user
dup EXT
 ORG $3000
 JSR dup
