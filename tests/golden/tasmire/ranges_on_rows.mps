NAME          RANGES
ROWS
 N  obj
 L  lrow
 G  grow
 E  erow
 E  eneg
COLUMNS
    x         obj                  1   lrow                 1
    x         grow                 1   erow                 1
    x         eneg                 1
    y         lrow                 1   grow                 1
    y         erow                 1   eneg                 1
RHS
    RHS       lrow                10   grow                 2
    RHS       erow                 5   eneg                 3
RANGES
    RNG       lrow                 4   grow                 6
    RNG       erow                 2
    RNG       eneg                -1
ENDATA
