* library segment
 DSK B
sub ENT
 RTL
