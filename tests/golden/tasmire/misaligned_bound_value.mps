NAME          MISALIGN
ROWS
 N  COST
 L  LIM1
COLUMNS
    X         COST      -1             LIM1      1
    Y         COST      -1             LIM1      1
RHS
    RHS       LIM1      10
BOUNDS
 UP BND       X                        4
 UP BND       Y         3
 LO BND       Y         1              comment
ENDATA
