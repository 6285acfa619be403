ROWS
 N obj
 L c
COLUMNS
 x obj 1 c 1
 y obj 2 c -1
 z obj 3 c 2
 w obj 4 c 1
RHS
 RHS c 5
BOUNDS
 MI BND x
 UP BND y 6
 MI BND y
 MI z
 UP z -2
 UP w 3
 MI w
 LO w -1
ENDATA
