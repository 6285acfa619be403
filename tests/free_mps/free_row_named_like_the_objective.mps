ROWS
 N obj
 N obj
ENDATA
