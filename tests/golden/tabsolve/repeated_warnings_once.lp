/* Three bounds the reader warns about: the text shows once, with its count at the end. */
min: x + y + z;
c1: x + y + z >= 2;
x >= 0;
y >= 0;
z >= 0;
