Minimize
 obj: - x + 2.5e-3 y
Subject To
 c: -inf <= x - y <= 4
 d: 3 >= x
Bounds
 -1 <= y <= +infinity
 x free
General
 y
End
