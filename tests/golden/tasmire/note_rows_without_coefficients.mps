NAME          EMPTYROWS
ROWS
 N  obj
 L  c1
 G  unused
 E  alsonone
COLUMNS
    x         c1        1
    y         c1        1
RHS
    RHS       c1        4              unused    1
ENDATA
