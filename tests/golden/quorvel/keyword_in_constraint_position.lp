min: x + y;
max: x + y <= 4;
