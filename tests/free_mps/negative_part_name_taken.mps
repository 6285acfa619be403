ROWS
 N obj
COLUMNS
 x obj 1
 x- obj 1
BOUNDS
 UP BND x 4
 MI BND x
ENDATA
