* A forward branch that is too far while the loads are absolute, and
* reaches once they move to the direct page: written with four digits,
* $0080 sizes the loads at three bytes until compaction
         ORG   $2000
         BNE   far
         LUP   42
         LDA   small
         --^
         NOP
         NOP
far      RTS
small    =     $0080
