/* x and y basic; z nonbasic; a >= row and an equality */
min: 2x + 3y + 10z;
r1: x + y + z >= 4;
r2: x - y = 1;
