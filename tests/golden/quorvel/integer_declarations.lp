min: x + y + z;
c1: x + y + z >= 1;
w <= 1;
int x y;
integer z, w, nosuch;
foo x;
