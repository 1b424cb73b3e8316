* its folder does not exist: the run fails
 DSK nowhere\two.bin
 ORG $400
 RTS
