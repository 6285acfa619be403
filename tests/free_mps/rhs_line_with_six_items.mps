ROWS
 N obj
 L c
COLUMNS
 x obj 1
RHS
 RHS c 1 c 2 c
ENDATA
