         HEX   012
