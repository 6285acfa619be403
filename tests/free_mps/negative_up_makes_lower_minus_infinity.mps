ROWS
 N obj
COLUMNS
 x obj 1
 y obj 1
BOUNDS
 UP BND x -5
 LO BND y -10
 UP BND y -5
ENDATA
