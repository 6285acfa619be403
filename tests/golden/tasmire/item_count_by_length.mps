ROWS
 N  obj
 L  r1
COLUMNS
    x         r1        
    x         r1       
ENDATA
