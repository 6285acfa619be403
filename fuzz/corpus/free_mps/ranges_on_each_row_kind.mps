ROWS
 N obj
 L l1
 L l2
 G g1
 G g2
 E e1
 E e2
 E e3
COLUMNS
 x obj 1 l1 1
 x l2 1 g1 1
 x g2 1 e1 1
 x e2 1 e3 1
RHS
 RHS l1 10 l2 10
 RHS g1 10 g2 10
 RHS e1 10 e2 10
 RHS e3 10
RANGES
 RNG l1 4 l2 -4
 RNG g1 4 g2 -4
 RNG e1 4 e2 -4
 RNG e3 0 obj 1
ENDATA
