NAME          sample
ROWS
 N  cost
 G  c1
 L  c2
COLUMNS
    x         cost      2
    x         c1        1
    x         c2        1
    MARK0000  'MARKER'                 'INTORG'
    y         cost      3
    y         c1        1
    y         c2        -1
    MARK0001  'MARKER'                 'INTEND'
RHS
    RHS       c1        2
    RHS       c2        4
BOUNDS
 UP BND       x         10
 LO BND       y         1
ENDATA
