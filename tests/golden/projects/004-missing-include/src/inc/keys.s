KEY_ESC  =     $1B
