NAME          FREEROWS
ROWS
 N  obj
 N  free1
 L  r1
 N  free2
COLUMNS
    x         obj                  1   free1                9
    x         r1                   2   free2                7
    x         nosuch               3
    y         free2                1
RHS
    RHS       r1                   4   free1                8
RANGES
    RNG       free2                1
ENDATA
