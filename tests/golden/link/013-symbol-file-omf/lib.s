* the library segment: an entry, a label and a local label
         DSK   LIB
print    ENT
         LDX   #0
:wait    DEX
         BNE   :wait
         RTL
message  ASC   'HI'
