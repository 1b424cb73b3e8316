* listed in error_output.txt: assembled last
 RTI
