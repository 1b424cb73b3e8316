 DSK B
far ENT
 RTL
