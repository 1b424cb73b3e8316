* the run fails: neither file is written
 ORG $1000
 LDA COUNTR
