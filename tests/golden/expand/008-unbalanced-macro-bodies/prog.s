* The extra FIN warns at each call; the two open blocks stop the run.
         ORG   $1000
         USE   BODIES.Macs
         CLOSE
         CLOSE
         OPEN
         RTS
