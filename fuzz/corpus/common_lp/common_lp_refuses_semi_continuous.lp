Minimize
 obj: x + y
Subject To
 c1: x + y >= 1
Bounds
 x <= 10
Semi-continuous
 x
End
