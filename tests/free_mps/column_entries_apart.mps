ROWS
 N obj
 L c
COLUMNS
 x obj 1
 y obj 1
 x c 1
ENDATA
