* CHK puts the exclusive OR of every byte before it into the object code.
         HEX   010204
         CHK
