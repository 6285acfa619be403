ROWS
 N  obj
 L  r1
COLUMNS
    x         obj                  1   r1                   1
RHS
    RHS       r1
ENDATA
