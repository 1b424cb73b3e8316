TWICE    MAC
         INX
         INX
         EOM
