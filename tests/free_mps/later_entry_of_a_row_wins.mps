ROWS
 N obj
 L c
COLUMNS
 x obj 1 c 2
 x c 5 obj 4
ENDATA
