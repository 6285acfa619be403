ROWS
 N  obj
 L  r1
COLUMNS
    x         obj                  1   r1                   1
BOUNDS
 UP BND       x                   -1
ENDATA
