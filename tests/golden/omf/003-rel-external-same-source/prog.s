* An external resolved by a global label of the same source
         REL
         DSK   ext
         EXT   far
start    JSR   far
         LDA   far+2
         LDAL  far
         LDA   #<far
         LDA   #>far
         LDA   #^far
         BRA   far
         RTS
far      ENT
         RTS
