ROWS
 N obj
COLUMNS
 x obj 1
 y obj 1
 z obj 1
 w obj 1
BOUNDS
 UP BND x 4
 LO BND y -2.5
 UP BND y 3
 FX BND z 7
 LO w 1
 UP w 2
ENDATA
