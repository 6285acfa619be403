NAME
OBJSENSE
    MAXIMIZE
ROWS
 N profit
 G floor
COLUMNS
 x profit 3 floor 1
RHS
 floor 2
ENDATA
