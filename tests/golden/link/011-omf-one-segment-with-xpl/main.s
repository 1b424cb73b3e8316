* names no output file: listed as PROG_Output.txt
 LDA #$12
 RTL
