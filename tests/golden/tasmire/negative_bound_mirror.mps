NAME          MINUS
ROWS
 N  obj
 L  r1
 G  r2
COLUMNS
    MARKER    'MARKER'                 'INTORG'
    x         obj                  2   r1                   1
    x         r2                   4
    MARKER    'MARKER'                 'INTEND'
    y         obj                  1   r1                   1
    z         r2                   1
RHS
    RHS       r1                  10   r2                   2
BOUNDS
 UP BND       x                    3
 MI BND       x       
 UP BND       z                    6
 UP BND       x-                   8
ENDATA
