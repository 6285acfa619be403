ROWS
 N  obj
 L  r1
COLUMNS
    x         obj                  1   r1                   1
RANGES
    RNG       r1                   1          
ENDATA
