* ERR fails when its expression is not zero once addresses are final.
START    NOP
NEXT
         ERR   START-$8000
         ERR   NEXT-START
