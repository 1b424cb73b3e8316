* A DS count may not name a label defined below it.
START    NOP
         DS    LATER-START
LATER    NOP
