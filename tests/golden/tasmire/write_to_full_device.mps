NAME          EXAMPLE
ROWS
 N  cost
 G  c1
 E  c2
COLUMNS
    MARKER    'MARKER'                 'INTORG'
    x         cost                 1   c1                   1
    x         c2                   1
    MARKER    'MARKER'                 'INTEND'
    y         cost                 3   c1                -2.5
    y         c2                   1
RHS
    RHS       c1                   2   c2                   5
BOUNDS
 LO BND       y                    1
 UP BND       y                    4
ENDATA
