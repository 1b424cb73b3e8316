* REL must come before any labelled line.
START    NOP
         REL
