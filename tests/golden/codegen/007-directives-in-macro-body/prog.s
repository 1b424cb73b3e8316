* DSK, ORG and DUM of a macro body act where the macro is used; at the
* definition their parameter has no value.
NAME     MAC
         DSK   ]1
         <<<
AT       MAC
         ORG   ]1
         <<<
PAGE     MAC
         DUM   ]1
         DS    2
         DEND
         <<<
         NAME  out
         AT    $1000
         PAGE  $10
HERE     LDA   HERE
