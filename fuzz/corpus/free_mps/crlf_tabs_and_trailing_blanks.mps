NAME	crlf   
ROWS
 N	obj
	L   c 	
COLUMNS
	x	obj	1	c	2   
RHS
 RHS c 3
ENDATA
