ROWS
 N obj
COLUMNS
 abcdefghijklmnopqrstuvwx obj 1
BOUNDS
 FR BND abcdefghijklmnopqrstuvwx
ENDATA
