NAME          OBJONLY
ROWS
 N  obj
COLUMNS
    x         obj       1
    y         obj       -1
ENDATA
