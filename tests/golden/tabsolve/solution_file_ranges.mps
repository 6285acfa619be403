* Rows of each kind, a range, bounds at both ends: the solution file in
* full precision.
NAME          RANGED
ROWS
 N  profit
 L  c1
 G  c2
 L  c3
 E  c4
COLUMNS
    x         profit      -3.0         c1           1.0
    x         c2           1.0         c3           1.0
    y         profit      -2.0         c1           1.0
    y         c2           3.0         c3          -1.0
    y         c4           1.0
    z         profit      -0.1         c1           1.0
    z         c4           1.0
RHS
    RHS       c1           4.0         c2           2.0
    RHS       c3           1.5         c4           1.0
RANGES
    RNG       c3           3.5
BOUNDS
 UP BND       x            2.5
 UP BND       z            0.3333333333333333
ENDATA
