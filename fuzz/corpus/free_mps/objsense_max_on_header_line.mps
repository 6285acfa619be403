NAME sample
OBJSENSE MAX
ROWS
 N profit
 L cap
COLUMNS
 x profit 3 cap 1
 y profit 2 cap 1
RHS
 RHS cap 4
ENDATA
