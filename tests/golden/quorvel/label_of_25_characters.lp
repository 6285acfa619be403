min: x + y;
abcdefghijklmnopqrstuvwxy: x + y >= 1;
