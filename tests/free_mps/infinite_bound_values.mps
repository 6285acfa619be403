ROWS
 N obj
COLUMNS
 x obj 1
 y obj 1
 z obj 1
BOUNDS
 UP BND x 1e30
 LO BND y -1e30
 UP BND y Infinity
 LO BND z -inf
 UP BND z +1.5e3
ENDATA
