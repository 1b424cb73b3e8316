* the build names the include it cannot find
         ORG   $1000
         PUT   inc\Keys
         PUT   inc\Sound
         RTS
