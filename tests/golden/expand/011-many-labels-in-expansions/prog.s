* Expansions with more than a few labels: names that are prefixes of
* others, a label given twice, labels in quotes and braces.
         ORG   $1000
         MX    %00
TEN      MAC
A        LDA   #1
AB       DA    A+AB
ABC      BNE   ABC
B        DA    A,AB,ABC
C        ASC   'A B'
D        DFB   "C",C&$FF
E        DA    {B-A}*2
F        BRA   F
G        NOP
A        LDA   A
H        JMP   H
         <<<
         TEN
         TEN
         LUP   2
K0       INX
K1       INX
K2       INX
K3       INX
K4       INX
K5       INX
K6       INX
K7       INX
K8       BNE   K0
K9       DA    K1,K9,"K2"
         --^
         RTS
