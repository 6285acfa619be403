ROWS
 N obj
 L a
 L b
 G c
 E d
COLUMNS
 x obj 1 a 1
 x b 1 c 1
 x d 1
RHS
 a 1
 RHS b 2
 c 3 d 4
ENDATA
