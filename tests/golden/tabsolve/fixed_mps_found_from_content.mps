* A production plan without integers; the objective row holds the profits,
* so it is maximised with --max, and the duals are the prices of the rows.
NAME          production
ROWS
 N  profit  
 L  wood
 L  labour
 L  finish
COLUMNS
    tables    profit    4
    tables    wood      3
    tables    labour    1
    tables    finish    4
    chairs    profit    5
    chairs    wood      2
    chairs    labour    4
    chairs    finish    3
    desks     profit    3
    desks     wood      1
    desks     labour    2
    desks     finish    2
RHS
    RHS       wood      5
    RHS       labour    11
    RHS       finish    8
BOUNDS
ENDATA
