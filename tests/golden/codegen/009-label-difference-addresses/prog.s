* Differences of labels: plain numbers, sized as addresses where the line
* asks for an address (long mnemonic, forcing prefix, no immediate form)
         ORG   $1000
base     NOP
loop     LDA   #0
entry_jmp JMP  loop
         stal  *+6-base
         ldal  entry_jmp+1-base
         jmp   loop-base
         lda   l1-base
         LDA   >l1-base
         LDA   !l1-base
         STA   l1-base
         STX   l1-base
         STZ   l1-base,X
         JSR   l1-base
         JSL   l1-base
         JML   l1-base
l1       RTS
