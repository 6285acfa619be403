ROWS
 N obj
 L abcdefghijklmnopqrstuvwxy
ENDATA
