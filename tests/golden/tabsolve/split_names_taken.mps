* Names that look like the readers' split columns but are the file's own:
* b_ beside b and c- beside c are shown as named; d- without a d is shown
* as d with its sign turned; a and e, which the reader splits, once each.
NAME T
ROWS
 N obj
 E ra
 E rb
 E rb2
 E rc
 E rcm
 E rd
 E re
COLUMNS
 a obj 1 ra 1
 b obj 1 rb 1
 b_ obj 1 rb2 1
 c obj 1 rc 1
 c- obj 1 rcm 1
 d- obj 1 rd 1
 e obj 1 re 1
RHS
 RHS ra -2 rb 1
 RHS rb2 3 rc 4
 RHS rcm 5 rd 6
 RHS re -7
BOUNDS
 FR BND a
 MI BND e
ENDATA
