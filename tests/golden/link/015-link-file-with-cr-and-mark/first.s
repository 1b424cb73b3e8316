* CR LF lines
next EXT
start LDA #$01
 JSR next
