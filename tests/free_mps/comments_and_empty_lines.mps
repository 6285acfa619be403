* a comment before everything
NAME commented

ROWS
* inside a section
 N obj
   	
 L c
COLUMNS
 x obj 1 c 1
*x obj 99
ENDATA
