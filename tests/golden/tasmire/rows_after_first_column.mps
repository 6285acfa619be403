NAME          LATE2
ROWS
 N  obj
 L  r1
COLUMNS
    x         obj                  1   r1                   1
ROWS
 L  r2
ENDATA
