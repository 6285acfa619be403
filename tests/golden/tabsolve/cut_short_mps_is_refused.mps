NAME          CUT
ROWS
 N  COST
 L  LIM1
 L  LIM2
COLUMNS
    X         COST      -1             LIM1      1
    X         LIM2      1
    Y         COST      -1
