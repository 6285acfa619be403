/* A knapsack whose weights and values lie close together, so the bound
   falls slowly and the search needs many nodes. */
max: 112 x1 + 111 x2 + 123 x3 + 122 x4 + 134 x5 + 133 x6 + 145 x7 + 107 x8 + 119 x9 + 118 x10 + 130 x11 + 129 x12 + 128 x13 + 140 x14 + 102 x15 + 114 x16;
c1: 105 x1 + 110 x2 + 115 x3 + 120 x4 + 125 x5 + 130 x6 + 135 x7 + 103 x8 + 108 x9 + 113 x10 + 118 x11 + 123 x12 + 128 x13 + 133 x14 + 101 x15 + 106 x16 <= 936.5;
x1 <= 1;
x2 <= 1;
x3 <= 1;
x4 <= 1;
x5 <= 1;
x6 <= 1;
x7 <= 1;
x8 <= 1;
x9 <= 1;
x10 <= 1;
x11 <= 1;
x12 <= 1;
x13 <= 1;
x14 <= 1;
x15 <= 1;
x16 <= 1;
int x1,x2,x3,x4,x5,x6,x7,x8,x9,x10,x11,x12,x13,x14,x15,x16;
