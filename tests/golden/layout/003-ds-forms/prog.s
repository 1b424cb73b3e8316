* DS to the next page, with a fill value, and counted from labels above.
         ORG   $10F0
START    NOP
         DS    \,$FF
MID      DS    3,$EA
         DS    MID-START,$11
HERE     DA    HERE
         DS    \
PAGE     DA    PAGE
