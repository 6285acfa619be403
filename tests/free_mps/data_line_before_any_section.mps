 N obj
ENDATA
