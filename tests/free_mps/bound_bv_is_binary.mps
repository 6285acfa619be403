ROWS
 N obj
COLUMNS
 x obj 1
 y obj 1
BOUNDS
 LO BND x 0.5
 UP BND x 3
 BV BND x
 BV y 1
ENDATA
