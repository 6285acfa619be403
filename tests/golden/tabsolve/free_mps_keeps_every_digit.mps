NAME LOSSLESS
OBJSENSE
    MAX
ROWS
 N  profit
 L  capacity_of_the_long_row
 G  demand
 E  balance
COLUMNS
 x profit 1.4428957224371929 capacity_of_the_long_row 0.30000000000000004
 x demand 1
 MARKER 'MARKER' 'INTORG'
 whole_units profit 2 balance 1
 MARKER 'MARKER' 'INTEND'
 y profit -0.1 balance -1
 unused profit 0
RHS
 RHS capacity_of_the_long_row 123456.78901234567 demand 1e-7
RANGES
 RNG demand 2.5 capacity_of_the_long_row 1e6
BOUNDS
 LO BND x -3.25
 UP BND x 7
 UP BND whole_units 9
 FR BND y
 MI BND unused
ENDATA
