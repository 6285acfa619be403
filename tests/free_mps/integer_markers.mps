NAME markers
ROWS
 N obj
 L c
COLUMNS
 a obj 1 c 1
 M1 'MARKER' 'INTORG'
 b obj 2 c 1
 c obj 3 c 1
 M2 'MARKER' 'INTEND'
 d obj 4 c 1
 M3 'MARKER' 'INTORG'
 e obj 5 c 1
RHS
 RHS c 9
ENDATA
