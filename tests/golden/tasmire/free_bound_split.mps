NAME          FREE
ROWS
 N  obj
 G  r1
 L  r2
COLUMNS
    x         obj                  2   r1                   1
    x         r2                  -3
    y         obj                  1   r2                   1
RHS
    RHS       r1                   1   r2                   4
BOUNDS
 UP BND       x                    7
 FR BND       x       
 UP BND       x_                   5
ENDATA
