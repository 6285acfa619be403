min: abcdefghijklmnopqrstuvwx + y;
c1: abcdefghijklmnopqrstuvwx + y >= 1;
