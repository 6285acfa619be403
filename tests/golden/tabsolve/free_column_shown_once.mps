* A free column and one with no lower bound: the report shows each as the file names it.
NAME          T
ROWS
 N  obj
 G  c1
 L  c2
COLUMNS
    x         obj          1.0         c1           1.0
    x         c2           1.0
    y         obj          1.0         c1           1.0
    w         obj         -1.0         c2           1.0
RHS
    RHS       c1          -3.0         c2           5.0
BOUNDS
 FR BND       x
 MI BND       w
 UP BND       y            4.0
ENDATA
