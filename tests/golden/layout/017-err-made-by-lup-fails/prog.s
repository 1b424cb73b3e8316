* An ERR line that only a Lup makes fails in its second iteration; the
* ERR and direct-page lines after it are not checked
         ORG   $1000
]N       =     0
         LUP   3
]N       =     ]N+1
         ERR   ]N/2
         --^
         ERR   1
         LDA   ($1234),Y
