Minimize\ fl[or2ax
Subject To
 cdz  :0> >= 1\2 3
End
