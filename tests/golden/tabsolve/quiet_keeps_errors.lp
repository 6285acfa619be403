/* a relation without a right-hand side */
max: 3x + 2y;
c1: x + y <= ;
