#!/usr/bin/env python3
"""A random n x n transportation problem in free MPS on standard output:
supplies 50-150, equal demands summing to the total supply, costs 1-100.

Usage: bench/gen_transport.py N [SEED] > transport_N.mps
"""
import random
import sys

n = int(sys.argv[1])
rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 1)
supply = [rng.randint(50, 150) for _ in range(n)]
demand = sum(supply) / n
out = sys.stdout
out.write("NAME TRANSPORT%d\nROWS\n N COST\n" % n)
for i in range(n):
    out.write(" L S%d\n" % i)
for j in range(n):
    out.write(" G D%d\n" % j)
out.write("COLUMNS\n")
for i in range(n):
    for j in range(n):
        out.write(" X%d_%d COST %d S%d 1\n X%d_%d D%d 1\n" % (i, j, rng.randint(1, 100), i, i, j, j))
out.write("RHS\n")
for i in range(n):
    out.write(" RHS S%d %d\n" % (i, supply[i]))
for j in range(n):
    out.write(" RHS D%d %r\n" % (j, demand))
out.write("ENDATA\n")
