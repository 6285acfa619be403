NAME          MARKERS
ROWS
 N  obj
 L  r1
COLUMNS
    a         obj                  1   r1                   1
    MARKER    'MARKER'                 'INTORG'
    b         obj                  2   r1                   1
    M2        'MARKER'                 'INTWHAT'
    b         r1                   3
    c         obj                  4
    c         r1        5              
    MARKER    'MARKER'                 'INTEND'
    d         obj                  5   r1                   1
ENDATA
