NAME          CRLF
ROWS
 N  cost
 G  c1
 L  c2
COLUMNS
    x         cost                 2   c1                   1
    x         c2                   1
    MARKER    'MARKER'                 'INTORG'
    y         cost                 3   c1                   1
    y         c2                  -1
    MARKER    'MARKER'                 'INTEND'
RHS
    RHS       c1                   2   c2                   4
BOUNDS
 UP BND       x                   10
 LO BND       y                    1
ENDATA
