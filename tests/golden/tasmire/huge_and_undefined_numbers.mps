ROWS
 N  obj
 L  r1
 G  r2
COLUMNS
    x         obj            1e99999   r1                 nan
    x         r2            -1e99999
    y         obj           1e-99999   r1                0x10
    y         r2                  +5
RHS
    RHS       r1                 nan   r2                 inf
BOUNDS
 UP BND       x                  nan
 LO BND       y             -1e99999
 UP BND       y              1e99999
ENDATA
