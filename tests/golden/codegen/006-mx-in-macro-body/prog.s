* The MX of a macro body counts where the macro is used, not where it is
* written; its parameter has no value at the definition.
         ORG   $1000
MODE     MAC
         MX    ]1
         <<<
         LDA   #$12
         MODE  %00
         LDA   #$12
         LDX   #$34
