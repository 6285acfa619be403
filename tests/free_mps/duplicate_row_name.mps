ROWS
 N obj
 L c
 G c
ENDATA
