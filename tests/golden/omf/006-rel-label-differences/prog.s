* In a relocatable segment a difference of labels is a plain number: no
* relocation record, while the plain labels are relocated
         REL
         DSK   blit
base     NOP
loop     LDA   #0
entry_jmp JMP  loop
         stal  *+6-base
         ldal  entry_jmp+1-base
         jmp   loop-base
         lda   l1-base
         STA   l1-base
         JSL   l1-base
         JML   l1
l1       RTS
