* A direct-page operand that lies in page 0 while the first load is
* absolute, and past it once compaction has moved that load: the check
* takes the values of the last pass, and reports the first line only
         ORG   $1000
         LDA   small
HERE     LDA   ($1102-HERE),Y
         LDA   ($1234),Y
         RTS
small    =     $0080
