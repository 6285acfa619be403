NAME          LATE
ROWS
 N  obj
COLUMNS
ROWS
 L  r1
 G  r2
COLUMNS
    x         obj                  1   r1                   1
    x         r2                   2
ENDATA
