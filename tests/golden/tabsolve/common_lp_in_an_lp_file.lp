\ A model in the common LP dialect behind an .lp name: read as that dialect, with a note.
Maximize
 obj: 3 x + 2 y
Subject To
 c1: x + y <= 4
 c2: x + 3 y <= 6
Bounds
 x <= 3
End
