* util macros
WAIT     MAC
         LDX   #]1
]L       DEX
         BNE   ]L
         <<<
