NAME          LONGNUM
ROWS
 N  COST
 L  LIM1
 G  LIM2
COLUMNS
    X         COST      1.4428957
    X         LIM1      0.123456789012
    Y         COST      -2.5
    Y         LIM1      1e12
    Y         LIM2      -3.14159265359
RHS
    RHS       LIM1      123456.789
    RHS       LIM2      0.1
BOUNDS
 UP BND       X         1234567.25
ENDATA
