NAME          BADNAMES
ROWS
 N  obj
 L  max
 L  good
 G  2nd
COLUMNS
    1x        obj       1              max       1
    1x        good      1              2nd       1
    a-b       obj       1              max       1
    a-b       2nd       1
    x<y>      good      1              max       1
    ok<z      good      1              2nd       1
    unused    obj       0
RHS
    RHS       max       4              good      5
ENDATA
