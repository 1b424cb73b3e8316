* An include, a binary include and a macro file: all three are prerequisites
         ORG   $1000
         USE   macros
         PUT   inc
         TWICE
         PUTBIN data.bin
