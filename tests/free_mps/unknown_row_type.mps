ROWS
 N obj
 X c
ENDATA
