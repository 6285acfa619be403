NAME          DROPS
ROWS
 N  obj
 L  c
 L  d
COLUMNS
    x         obj       1
    x         c         1                    
    y         obj       1              c
    y         d         1
    MARK0000  'MARKER'                 'INTORG'
    z         d         2                
    MARK0001  'MARKER'                 'INTEND'
RHS
    RHS       c         4              d         6
ENDATA
