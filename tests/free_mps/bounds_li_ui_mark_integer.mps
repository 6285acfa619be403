ROWS
 N obj
COLUMNS
 x obj 1
 y obj 1
 z obj 1
BOUNDS
 LI BND x -3
 UI BND y 9
 LI z 2
 UI z 8
ENDATA
