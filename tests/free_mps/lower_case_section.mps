rows
 N obj
ENDATA
