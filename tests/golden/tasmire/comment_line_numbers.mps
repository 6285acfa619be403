* a comment
NAME          COMMENTS
* another
ROWS
 N  obj
* inside ROWS
 L  r1
COLUMNS
*
*
    x         obj                  1   r1                   1
* before the bad line
    y         rr                   1
ENDATA
