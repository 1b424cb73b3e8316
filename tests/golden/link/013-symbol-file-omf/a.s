* main segment
 DSK A
sub EXT
entry JSL sub
 LDA data
 RTL
data DA entry
