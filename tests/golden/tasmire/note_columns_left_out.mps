NAME          LEFTOUT
ROWS
 N  obj
 L  c
COLUMNS
    x         obj       1              c         1
    zero      c         0
    MARK0000  'MARKER'                 'INTORG'
    y         c         1
    nothing   obj       0
    MARK0001  'MARKER'                 'INTEND'
RHS
    RHS       c         3
ENDATA
