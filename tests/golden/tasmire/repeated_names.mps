ROWS
 N  obj
 L  r1
 L  r2
COLUMNS
    x         obj                  1   r1                   2
    x         r1                   3   r2                   4
    y         obj                  1   r1                   1
    x         obj                  5   r2                   6
BOUNDS
 UP BND       x                    9
ENDATA
