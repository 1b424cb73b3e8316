* a long branch to another segment
 DSK A
far EXT
 BRL far
 RTL
