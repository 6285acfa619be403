ROWS
 N  obj
 L  r1
COLUMNS
    x         obj                  1
    y         r1      
ENDATA
