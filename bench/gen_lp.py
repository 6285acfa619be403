#!/usr/bin/env python3
"""Writes a synthetic model in LP text for timing quorvel.

Usage: gen_lp.py ROWS COLUMNS NONZEROS OUTPUT [--peer PEER_OUTPUT] [SEED]

Every column has an objective entry; the other NONZEROS - COLUMNS entries
are spread over the rows so that each row holds at least two (a row with
one variable would be a bound, one with none a syntax error). Rows mix <=,
>= and =, on one line each as tasmire writes them; one column in twenty
gets an upper bound line, one in fifty a lower bound line, one in ten is
declared integer. With --peer the same model is also written in the LP
dialect of glpsol, the benchmark peer. Deterministic for a given seed.
"""
import random
import sys


def term(value, name):
    if value == 1:
        return " +" + name
    if value == -1:
        return " -" + name
    return " %+g %s" % (value, name)


def main():
    args = sys.argv[1:]
    peer = None
    if "--peer" in args:
        k = args.index("--peer")
        peer = args[k + 1]
        del args[k:k + 2]
    if len(args) < 4:
        sys.exit(__doc__)
    rows, columns, nonzeros = (int(a) for a in args[:3])
    output = args[3]
    rng = random.Random(int(args[4]) if len(args) > 4 else 1)

    entries = max(2 * rows, nonzeros - columns)
    row_terms = [[] for _ in range(rows + 1)]
    cost = [rng.randint(1, 100) for _ in range(columns + 1)]
    for k in range(entries):
        i = 1 + k % rows if k < 2 * rows else rng.randint(1, rows)
        j = rng.randint(1, columns)
        row_terms[i].append((round(rng.uniform(-10, 10), 3) or 1, j))
    for i, terms in enumerate(row_terms):
        # One term per variable and row, so both dialects state the same.
        row_terms[i] = sorted({j: (v, j) for v, j in reversed(terms)}.values(), key=lambda t: t[1])
    relation = ["<", ">", "=", "<"]
    rhs = [rng.randint(1, 1000) for _ in range(rows + 1)]
    upper = {j: rng.randint(1, 50) for j in range(1, columns + 1) if j % 20 == 3}
    lower = {j: round(rng.uniform(0.5, 2), 2) for j in range(1, columns + 1) if j % 50 == 7}
    integers = [j for j in range(1, columns + 1) if j % 10 == 0]

    with open(output, "w") as out:
        w = out.write
        w("min:" + "".join(term(cost[j], "C%d" % j) for j in range(1, columns + 1)) + ";\n")
        for i in range(1, rows + 1):
            terms = "".join(term(v, "C%d" % j) for v, j in row_terms[i])
            w("R%d:%s %s %d;\n" % (i, terms, relation[i % 4], rhs[i]))
        for j in range(1, columns + 1):
            if j in lower:
                w("C%d > %g;\n" % (j, lower[j]))
            if j in upper:
                w("C%d < %g;\n" % (j, upper[j]))
        if integers:
            w("\nint " + ",".join("C%d" % j for j in integers) + ";\n")

    if peer is None:
        return
    with open(peer, "w") as out:
        w = out.write

        def wrapped(pieces):
            for k in range(0, len(pieces), 8):
                w("   " + "".join(pieces[k:k + 8]) + "\n")

        w("Minimize\n obj:\n")
        wrapped([" + %d C%d" % (cost[j], j) for j in range(1, columns + 1)])
        w("Subject To\n")
        peer_relation = {"<": "<=", ">": ">=", "=": "="}
        for i in range(1, rows + 1):
            w(" R%d:\n" % i)
            wrapped([" %s %g C%d" % ("-" if v < 0 else "+", abs(v), j) for v, j in row_terms[i]])
            w("   %s %d\n" % (peer_relation[relation[i % 4]], rhs[i]))
        w("Bounds\n")
        for j in range(1, columns + 1):
            if j in lower or j in upper:
                low = "%g" % lower.get(j, 0)
                up = "%g" % upper[j] if j in upper else "+inf"
                w(" %s <= C%d <= %s\n" % (low, j, up))
        if integers:
            w("General\n")
            for j in integers:
                w(" C%d\n" % j)
        w("End\n")


if __name__ == "__main__":
    main()
