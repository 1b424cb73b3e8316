* REL without DSK, LNK or SAV leaves the OMF file without a name
         REL
start    RTS
