* from $8000; the second JSR is placed below it by the ORG
far EXT
 JSR far
 ORG $1000
 JSR far
