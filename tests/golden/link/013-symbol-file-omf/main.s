* the main segment: an equate, an external and labels
         DSK   MAIN
BORDER   EQU   $C034
print    EXT
begin    LDA   #$0F
         STAL  BORDER
         JSL   print
         RTL
