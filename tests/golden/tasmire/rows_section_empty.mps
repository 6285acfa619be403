NAME          NOROWS
ROWS
COLUMNS
    x         obj                  1
ENDATA
