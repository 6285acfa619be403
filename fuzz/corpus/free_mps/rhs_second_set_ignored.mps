ROWS
 N obj
 L a
 L b
COLUMNS
 x obj 1 a 1
 x b 1
RHS
 RHS1 a 1
 RHS2 a 100 b 200
 RHS2 b 300
 RHS1 b 2
 b 3
ENDATA
