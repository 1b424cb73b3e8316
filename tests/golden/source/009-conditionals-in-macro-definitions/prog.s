* The DO, IF, ELSE and FIN lines of a macro definition count for the
* nesting check of the whole source, and a DO there is decided early like
* any other: the line of TWICE's body after DO 0 is switched off and left
* out of the listing, and the FIN below closes the DO of OPEN's body.
         ORG   $1000
TWICE    MAC
         DO    0
         LDA   #1
         ELSE
         LDA   #2
         FIN
         <<<
OPEN     MAC
         DO    ]1
         <<<
         TWICE
         NOP
         FIN
         RTS
