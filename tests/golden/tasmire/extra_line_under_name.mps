NAME          X
  something
ROWS
