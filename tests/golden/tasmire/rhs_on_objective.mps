NAME          OBJRHS
ROWS
 N  obj
 L  r1
COLUMNS
    x         obj                  1   r1                   1
RHS
    RHS       obj                -12   r1                   3
ENDATA
