ROWS
 N obj
COLUMNS
 x obj 1
 y obj 1
BOUNDS
 UP BND x 4
 LO BND x 1
 PL BND x
 PL y
ENDATA
