/* with 2x - 2z = 2 an integer point exists, so the model is unbounded */
max: x + y;
c1: 2x - 2z = 2;
int x, z;
