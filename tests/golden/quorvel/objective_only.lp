max: 2x + 3y;


