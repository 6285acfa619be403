NAME          RANGES
ROWS
 N  obj
 L  lrow
 E  erow
 G  grow
 L  plain
COLUMNS
    x         obj       1              lrow      1
    x         erow      1              grow      1
    x         plain     1
    y         lrow      1              erow      -1
    y         grow      2              plain     1
RHS
    RHS       lrow      4              erow      1
    RHS       grow      2              plain     9
RANGES
    RNG       erow      3              grow      5
    RNG       lrow      2
ENDATA
