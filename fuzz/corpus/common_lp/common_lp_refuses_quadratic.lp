Minimize
 obj: x + y + [ x ^ 2 + x * y ] / 2
Subject To
 c1: x + y >= 1
End
