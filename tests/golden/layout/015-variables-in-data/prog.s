* Data lines see the variable value assigned above them.
]V       =     1
         DB    ]V
]V       =     ]V+1
         DB    ]V
]V       =     $10
         DA    ]V
