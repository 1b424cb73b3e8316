* at the ORG of its own file
 HEX 0102
 DA *
