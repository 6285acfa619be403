#!/usr/bin/env python3
"""Writes small random MILPs in LP text, one file per family and seed.

Usage: gen_milp.py DIR [SEEDS]

The families are the textbook ones whose trees a branch and bound has to
work through: multi-dimensional knapsack, capacitated facility location
(binary openings, continuous shares), set covering, generalized assignment
(equality rows) and an integer knapsack with general integer columns.
Every model is feasible by construction. The same seed always gives the
same file.
"""
import os
import random
import sys


def term_list(terms):
    text = ""
    for coef, name in terms:
        if coef == 0:
            continue
        sign = "-" if coef < 0 else "+"
        text += f" {sign} {abs(coef)} {name}" if text else f"{'-' if coef < 0 else ''}{abs(coef)} {name}"
    return text


def write(path, comment, sense, objective, rows, bounds, integers):
    with open(path, "w") as out:
        out.write(f"/* {comment} */\n")
        out.write(f"{sense}: {term_list(objective)};\n")
        for name, terms, op, rhs in rows:
            out.write(f"{name}: {term_list(terms)} {op} {rhs};\n")
        for name, upper in bounds:
            out.write(f"{name} <= {upper};\n")
        for start in range(0, len(integers), 20):
            out.write("int " + ",".join(integers[start:start + 20]) + ";\n")


def knapsack(rng, path):
    n, m = 60, 5
    x = [f"x{j}" for j in range(1, n + 1)]
    weights = [[rng.randint(20, 100) for _ in range(n)] for _ in range(m)]
    values = [sum(weights[i][j] for i in range(m)) // m + rng.randint(0, 20) for j in range(n)]
    rows = [(f"w{i + 1}", list(zip(weights[i], x)), "<=", sum(weights[i]) // 2) for i in range(m)]
    write(path, f"multi-dimensional knapsack: {n} binaries, {m} rows", "max", list(zip(values, x)),
          rows, [(v, 1) for v in x], x)


def facility(rng, path):
    f, c = 16, 40
    y = [f"y{i}" for i in range(1, f + 1)]
    demand = [rng.randint(5, 35) for _ in range(c)]
    capacity = [rng.randint(60, 160) for _ in range(f)]
    fixed = [rng.randint(200, 600) for _ in range(f)]
    where = [(rng.random(), rng.random()) for _ in range(f + c)]
    objective = list(zip(fixed, y))
    rows = []
    for j in range(c):
        rows.append((f"serve{j + 1}", [(1, f"x{i + 1}_{j + 1}") for i in range(f)], "=", 1))
    for i in range(f):
        share = [(demand[j], f"x{i + 1}_{j + 1}") for j in range(c)]
        rows.append((f"cap{i + 1}", share + [(-capacity[i], y[i])], "<=", 0))
        for j in range(c):
            (a, b), (p, q) = where[i], where[f + j]
            cost = round(demand[j] * 100 * ((a - p) ** 2 + (b - q) ** 2) ** 0.5)
            objective.append((cost, f"x{i + 1}_{j + 1}"))
    rows.append(("total", [(capacity[i], y[i]) for i in range(f)], ">=", sum(demand)))
    write(path, f"capacitated facility location: {f} sites, {c} customers", "min", objective, rows,
          [(v, 1) for v in y], y)


def covering(rng, path):
    m, n = 150, 80
    x = [f"x{j}" for j in range(1, n + 1)]
    cover = [set(rng.sample(range(n), rng.randint(3, 7))) for _ in range(m)]
    rows = [(f"r{i + 1}", [(1, x[j]) for j in sorted(cover[i])], ">=", 1) for i in range(m)]
    costs = [rng.randint(1, 3) for _ in range(n)]
    write(path, f"set covering: {m} rows, {n} columns", "min", list(zip(costs, x)), rows,
          [(v, 1) for v in x], x)


def assignment(rng, path):
    a, j = 8, 40
    x = [[f"x{i + 1}_{k + 1}" for k in range(j)] for i in range(a)]
    size = [[rng.randint(5, 25) for _ in range(j)] for _ in range(a)]
    cost = [[rng.randint(10, 50) for _ in range(j)] for _ in range(a)]
    rows = [(f"job{k + 1}", [(1, x[i][k]) for i in range(a)], "=", 1) for k in range(j)]
    for i in range(a):
        limit = int(0.8 * sum(size[i]) / a) + 5
        rows.append((f"agent{i + 1}", [(size[i][k], x[i][k]) for k in range(j)], "<=", limit))
    names = [v for row in x for v in row]
    objective = [(cost[i][k], x[i][k]) for i in range(a) for k in range(j)]
    write(path, f"generalized assignment: {a} agents, {j} jobs", "min", objective, rows,
          [(v, 1) for v in names], names)


def integer_knapsack(rng, path):
    n, m = 50, 4
    x = [f"x{j}" for j in range(1, n + 1)]
    weights = [[rng.randint(15, 90) for _ in range(n)] for _ in range(m)]
    values = [sum(weights[i][j] for i in range(m)) // m + rng.randint(-5, 15) for j in range(n)]
    upper = [rng.randint(2, 9) for _ in range(n)]
    rows = [(f"w{i + 1}", list(zip(weights[i], x)), "<=", sum(weights[i]) + rng.randint(0, 50))
            for i in range(m)]
    write(path, f"integer knapsack: {n} general integers, {m} rows", "max", list(zip(values, x)),
          rows, list(zip(x, upper)), x)


FAMILIES = {
    "knapsack": knapsack,
    "facility": facility,
    "covering": covering,
    "assignment": assignment,
    "intknap": integer_knapsack,
}


def main():
    folder = sys.argv[1]
    seeds = [int(s) for s in sys.argv[2].split(",")] if len(sys.argv) > 2 else [1, 2]
    os.makedirs(folder, exist_ok=True)
    for name, make in FAMILIES.items():
        for seed in seeds:
            make(random.Random(f"{name}-{seed}"), os.path.join(folder, f"{name}_{seed}.lp"))


if __name__ == "__main__":
    main()
