* Macros come from the folder named without a trailing separator
 USE Lib.Macs
 ORG $1000
 INCR
 RTS
