 DSK C
 DA *
