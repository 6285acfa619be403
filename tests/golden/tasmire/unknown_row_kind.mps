ROWS
 N  obj
 X  r1
