* A record grew: the size assertion in the include stops the build
         ORG   $1000
         PUT   DEFS/Record
         LDA   #REC_SIZE
         RTS
