 N  obj
ROWS
