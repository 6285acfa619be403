ROWS
 N obj
 L c $ the only row
COLUMNS
 $x obj 1 c 2 $ a column may start with a dollar
 y obj 3 $c 4
 e c 0 $ empty column
RHS
 RHS c 5 $c 6
ENDATA
