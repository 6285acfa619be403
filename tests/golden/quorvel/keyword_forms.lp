MAX: 2x + 3y;
max : x + y <= 4;
Min : x - y >= -2;
