ROWS
 N obj
 L c
COLUMNS
 x obj 1 c 1
 y obj 2 c -1
 z obj 3 c 2
RHS
 RHS c 5
BOUNDS
 UP BND x 4
 FR BND x
 FR z
ENDATA
