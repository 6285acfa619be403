/* x + y cannot be both at least 5 and at most 3 */
min: x + y;
low: x + y >= 5;
high: x + y <= 3;
