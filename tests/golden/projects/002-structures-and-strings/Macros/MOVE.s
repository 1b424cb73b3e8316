MOVE     MAC
         LDA   ]1
         STA   ]2
         <<<
