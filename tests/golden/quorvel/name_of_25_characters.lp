min: abcdefghijklmnopqrstuvwxy + y;
c1: x + y >= 1;
