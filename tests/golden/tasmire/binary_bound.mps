NAME          BINARY
ROWS
 N  obj
 L  r1
COLUMNS
    p         obj                  1   r1                   1
    q         obj                  1   r1                   1
RHS
    RHS       r1                   1
BOUNDS
 BV BND       q       
 LO BND       p                  0.5
 BV BND       p       
ENDATA
