ROWS
 N obj
COLUMNS
 abcdefghijklmnopqrstuvwxy obj 1
ENDATA
