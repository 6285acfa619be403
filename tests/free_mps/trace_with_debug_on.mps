* trace
NAME t
ROWS
 N obj
 L c
COLUMNS
 M 'MARKER' 'INTORG'
 x obj 1 c 1
 M 'MARKER' 'INTEND'
RHS
 c 1
ENDATA
