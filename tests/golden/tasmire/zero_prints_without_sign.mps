NAME          ZERO
ROWS
 N  obj
 G  g
 L  l
 E  e
COLUMNS
    x         obj       1              g         1
    x         l         1              e         1
    y         g         1              l         2
RHS
    RHS       g         0              l         -0
    RHS       e         -0
BOUNDS
 UP BND       y         -0
ENDATA
