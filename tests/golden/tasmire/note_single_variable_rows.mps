NAME          SINGLES
ROWS
 N  obj
 L  lim
 G  cap
 E  two
 G  floor
COLUMNS
    x         obj       1              lim       1
    x         two       1
    y         obj       1              cap       -2
    y         two       1              floor     3
RHS
    RHS       lim       4              cap       4
    RHS       two       5              floor     -6
ENDATA
