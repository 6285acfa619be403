ROWS
 N obj
 L c
COLUMNS
 x obj 1 c
ENDATA
