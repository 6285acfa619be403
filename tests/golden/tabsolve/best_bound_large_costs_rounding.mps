NAME          ROUNDING
* Integer costs near 1e9, every column integer: values one unit apart
* near 1.2e10, where the node LPs' rounding exceeds a millionth of that
* unit. The optimum 12000000048 is half a unit below the cutoff.
ROWS
 N  OBJ
 L  R1
 L  R2
 E  R3
 L  R4
 E  R6
COLUMNS
    MARKER    'MARKER'                 'INTORG'
    C1        OBJ          999999991
    C1        R1                  -4
    C1        R4                  -6
    C1        R6                   1
    C2        OBJ          999999994
    C2        R1                  -9
    C2        R2                  -3
    C3        OBJ         1000000003
    C3        R2                  -7
    C3        R6                  -7
    C4        OBJ          999999996
    C4        R3                   4
    C4        R4                  -3
    C5        OBJ         1000000001
    C5        R1                   9
    C5        R2                  -3
    C5        R4                   1
    C6        R3                  -5
    C6        R6                  -9
    C7        OBJ         1000000009
    C7        R2                   6
    C7        R4                   7
    C7        R6                  -3
    C8        OBJ         -999999994
    C8        R2                  -4
    C8        R3                  -5
    C8        R4                   1
    MARKER    'MARKER'                 'INTEND'
RHS
    RHS       R1                 -28
    RHS       R2                   8
    RHS       R3                 -11
    RHS       R4                  44
    RHS       R6                 -27
RANGES
    RNG       R1                   5
    RNG       R2                   5
    RNG       R4                   6
BOUNDS
 LO BND       C1                  -5
 UP BND       C1                   5
 LO BND       C2                  -1
 UP BND       C2                   7
 LO BND       C3                  -4
 UP BND       C3                   1
 UP BND       C4                   1
 UP BND       C5                   1
 UP BND       C6                   1
 UP BND       C7                   7
 LO BND       C8                   1
 UP BND       C8                   5
ENDATA
