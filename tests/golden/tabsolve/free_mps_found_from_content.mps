* a furniture plan with names too long for the fixed columns
NAME          furniture_plan
OBJSENSE
    MAX
ROWS
 N  profit
 L  carpentry_hours
 L  finishing_hours
COLUMNS
    tables_made   profit   30   carpentry_hours   4
    tables_made   finishing_hours   2
    chairs_made   profit   20   carpentry_hours   2
    chairs_made   finishing_hours   3
RHS
    RHS   carpentry_hours   120   finishing_hours   90
BOUNDS
 UI BND   chairs_made   20
ENDATA
