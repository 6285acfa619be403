\ Problem name: plan
\ Each feature of the common LP dialect in one model.
Maximize
 profit: 3 x + 2 y - z + 4 w + 10
Subject To
 capacity: x + y + z + w <= 10
 balance: x - y >= -2
 -3 <= x + 2 y <= 8
 mix: 8 >= y + z >= 1
 floor: 2 x + 3 >= 4
 5 <= z
Bounds
 x <= 4
 -5 <= y <= 6
 z free
 w <= 1
General
 x
Binary
 w
End
