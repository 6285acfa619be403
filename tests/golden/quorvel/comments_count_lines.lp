/* a model
   with comments */
min: x /* the first */ + y;
c1: x + y >= 1; /* two
lines */ 3 >= 2;
