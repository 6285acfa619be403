#!/usr/bin/env python3
"""Writes random n x n transportation problems as fixed-column MPS.

Supplies are drawn from 50-150, every demand is the mean supply (so the
total supply covers the total demand), costs from 1-100. Usage:
gen_transport.py N SEED FILE. Column x<i>_<j> ships from source i to sink j.
"""
import random
import sys


def main():
    n, seed, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    rng = random.Random(seed)
    supply = [rng.randint(50, 150) for _ in range(n)]
    demand = sum(supply) // n
    with open(path, "w") as out:
        out.write(f"NAME          TRANS{n}\nROWS\n N  COST\n")
        for i in range(n):
            out.write(f" L  S{i}\n")
        for j in range(n):
            out.write(f" G  D{j}\n")
        out.write("COLUMNS\n")
        for i in range(n):
            for j in range(n):
                name = f"X{i}_{j}"
                cost = rng.randint(1, 100)
                out.write(f"    {name:<8}  {'COST':<8}  {cost:>12}   {'S' + str(i):<8}  {1:>12}\n")
                out.write(f"    {name:<8}  {'D' + str(j):<8}  {1:>12}\n")
        out.write("RHS\n")
        for i in range(n):
            out.write(f"    {'RHS':<8}  {'S' + str(i):<8}  {supply[i]:>12}\n")
        for j in range(n):
            out.write(f"    {'RHS':<8}  {'D' + str(j):<8}  {demand:>12}\n")
        out.write("ENDATA\n")


if __name__ == "__main__":
    main()
