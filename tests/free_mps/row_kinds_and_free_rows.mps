NAME rows
ROWS
 N cost
 L le
 N spare1
 G ge
 N spare2
 E eq
COLUMNS
 x cost 1 le 1
 x spare1 5 ge 2
 x spare2 7 eq 3
 y eq 1 spare2 4
RHS
 RHS le 10 spare1 3
 RHS ge 1 eq 2
ENDATA
