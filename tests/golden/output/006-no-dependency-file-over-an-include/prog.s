* the dependency file would replace an include: the run fails
 ORG $1000
 PUT inc
 RTS
