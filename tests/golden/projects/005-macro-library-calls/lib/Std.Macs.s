* standard macros
PUSHW    MAC
         IF    #=]1
         PEA   ]2
         ELSE
         LDA   ]1
         PHA
         FIN
         <<<
COPY     MAC
         LDA   ]1
         STA   ]2
         DO    ]0-2
         STA   ]3
         FIN
         <<<
SCREEN   =     $0400
