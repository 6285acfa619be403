NAME          numbers
ROWS
 N  cost
 G  lim1
 L  lim2
 E  bal
 L  wide
COLUMNS
    a         cost      3.14159265     lim1      -0.000123456789
    a         lim2      1234567.8      bal       1e-07
    a         wide      -2.5e+30
    MARKER    'MARKER'                 'INTORG'
    b         cost      -1             lim1      0.333333333
    b         lim2      1              bal       -7.77777777e-12
    MARKER    'MARKER'                 'INTEND'
    c         lim1      9.9999995      bal       123456.5
    c         wide      1
RHS
    RHS       lim1      -42.0000001    lim2      1e+15
    RHS       bal       0.000999999    wide      -0
RANGES
    RNG       lim2      2.5            bal       -1.5
BOUNDS
 UP BND       a         99999.95
 LO BND       a         1.0000005
 LO BND       c         -3.5
 UP BND       c         1e+30
ENDATA
