* a table
 ORG $1800
 DSK tables.bin
 DA $1234,table
table HEX 0A0B
