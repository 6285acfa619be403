max: aa + b;
c: aa + b >= 1;
