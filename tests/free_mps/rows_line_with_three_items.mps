ROWS
 N obj extra
ENDATA
