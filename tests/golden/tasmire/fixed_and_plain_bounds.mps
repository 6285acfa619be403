NAME          FIXED
ROWS
 N  obj
 L  r1
COLUMNS
    a         obj                  1   r1                   1
    b         obj                  1   r1                   1
    c         obj                  1   r1                   1
    d         obj                  1   r1                   1
    e         r1                   1
BOUNDS
 FX BND       a                  2.5
 FX BND       b                    0
 UP BND       c                    0
 LO BND       d                   -5
 PL BND       e       
 PL BND                             
ENDATA
