         INV   'a'
