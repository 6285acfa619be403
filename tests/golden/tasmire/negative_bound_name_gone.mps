NAME          MINUS2
ROWS
 N  obj
 L  r1
COLUMNS
    x         obj                  1   r1                   1
BOUNDS
 MI BND       x       
 UP BND       x                    3
ENDATA
