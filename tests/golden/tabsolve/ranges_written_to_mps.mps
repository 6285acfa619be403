NAME          RANGED
ROWS
 N  COST
 L  LOW
 G  HIGH
 E  EQUAL
 E  PLAIN
COLUMNS
    X         COST      1              LOW       1
    X         HIGH      1              EQUAL     1
    Y         COST      2              LOW       1
    Y         EQUAL     -1             PLAIN     1
RHS
    RHS       LOW       10             HIGH      2
    RHS       EQUAL     1              PLAIN     3
RANGES
    RNG       LOW       4              HIGH      5
    RNG       EQUAL     2
ENDATA
