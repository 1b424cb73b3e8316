         ORG   $1000
PING     MAC
         NOP
         PONG
         <<<
PONG     MAC
         PING
         <<<
         RTS
         PING
