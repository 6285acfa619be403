#!/usr/bin/env python3
"""Writes a synthetic fixed-column MPS model for timing the converter.

Usage: gen_mps.py ROWS COLUMNS NONZEROS OUTPUT [SEED]

Every column has an objective entry and (NONZEROS - COLUMNS) / COLUMNS
constraint entries on rows drawn at random (in no particular order), two
entries to a line where possible. The rows mix L, G and E; every row gets a
right-hand side, one in twenty a range; one column in ten is integer
(between INTORG and INTEND markers); the BOUNDS section mixes UP, LO, FX, BV
and FR. Names have at most 8 characters. The output is deterministic for a
given seed.
"""
import random
import sys


def number(value):
    return "%.6g" % value


def element_line(column, row1, value1, row2=None, value2=None):
    line = "    %-8s  %-8s  %12s" % (column, row1, number(value1))
    if row2 is not None:
        line += "   %-8s  %12s" % (row2, number(value2))
    return line + "\n"


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    rows, columns, nonzeros = (int(a) for a in sys.argv[1:4])
    output = sys.argv[4]
    rng = random.Random(int(sys.argv[5]) if len(sys.argv) > 5 else 1)
    per_column = max(1, (nonzeros - columns) // columns)
    row_name = ["R%d" % i for i in range(rows + 1)]
    row_name[0] = "COST"
    col_name = ["C%d" % j for j in range(columns + 1)]

    with open(output, "w") as out:
        w = out.write
        w("NAME          SYNTH\nROWS\n N  COST\n")
        kinds = "LLGE"
        for i in range(1, rows + 1):
            w(" %s  %s\n" % (kinds[i % 4], row_name[i]))
        w("COLUMNS\n")
        in_integers = False
        for j in range(1, columns + 1):
            integer = j % 10 == 0
            if integer != in_integers:
                w("    MARKER    'MARKER'                 '%s'\n"
                  % ("INTORG" if integer else "INTEND"))
                in_integers = integer
            entries = [("COST", rng.randint(1, 100))]
            for i in rng.sample(range(1, rows + 1), per_column):
                entries.append((row_name[i], round(rng.uniform(-10, 10), 3) or 1))
            for k in range(0, len(entries), 2):
                if k + 1 < len(entries):
                    w(element_line(col_name[j], *entries[k], *entries[k + 1]))
                else:
                    w(element_line(col_name[j], *entries[k]))
        if in_integers:
            w("    MARKER    'MARKER'                 'INTEND'\n")
        w("RHS\n")
        for i in range(1, rows + 1, 2):
            if i + 1 <= rows:
                w(element_line("RHS", row_name[i], rng.randint(1, 1000),
                               row_name[i + 1], rng.randint(1, 1000)))
            else:
                w(element_line("RHS", row_name[i], rng.randint(1, 1000)))
        w("RANGES\n")
        for i in range(1, rows + 1, 20):
            w(element_line("RNG", row_name[i], rng.randint(1, 50)))
        w("BOUNDS\n")
        for j in range(1, columns + 1):
            kind = j % 50
            if j % 10 == 0:
                if kind < 25:
                    w(" BV BND       %-8s\n" % col_name[j])
                else:
                    w(" UP BND       %-8s  %12s\n" % (col_name[j], rng.randint(1, 9)))
            elif kind == 1:
                w(" UP BND       %-8s  %12s\n" % (col_name[j], number(rng.uniform(1, 100))))
            elif kind == 3:
                w(" LO BND       %-8s  %12s\n" % (col_name[j], number(rng.uniform(-10, 0))))
            elif kind == 5:
                value = number(rng.uniform(0, 5))
                w(" FX BND       %-8s  %12s\n" % (col_name[j], value))
            elif kind == 7 and j % 1000 == 7:
                w(" FR BND       %-8s\n" % col_name[j])
        w("ENDATA\n")


if __name__ == "__main__":
    main()
