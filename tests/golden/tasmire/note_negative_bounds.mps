NAME          NEGBOUNDS
ROWS
 N  obj
 L  c
COLUMNS
    x         obj       1              c         1
    y         obj       2              c         1
    z         c         3
RHS
    RHS       c         10
BOUNDS
 LO BND       x         -5
 FX BND       y         -3
 LO BND       z         -2
 UP BND       z         4
ENDATA
