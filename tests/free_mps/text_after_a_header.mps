ROWS extra
 N obj
ENDATA
