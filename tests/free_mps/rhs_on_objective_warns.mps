ROWS
 N obj
 L a
COLUMNS
 x obj 1 a 1
RHS
 RHS obj -12.5 a 3
 RHS obj 0
ENDATA
