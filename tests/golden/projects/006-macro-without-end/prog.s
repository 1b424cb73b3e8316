* the last macro of the include lacks its end line
         ORG   $2000
         PUT   macros
START    CLEAR
         RTS
