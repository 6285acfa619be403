NAME          broken
ROWS
 N  cost
 X  oddrow
ENDATA
