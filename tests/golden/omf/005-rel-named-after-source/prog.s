* REL without DSK, LNK or SAV: the OMF file is named after the source
         REL
start    RTS
