#!/usr/bin/env python3
"""Random small models solved by tabsolve and by the installed peers, and
the models on which their answers disagree.

Usage: random_compare.py TABSOLVE [--lp N] [--milp N] [--seed S] [--keep DIR]

LPs: 4 to 14 columns, 2 to 10 rows of every kind, some columns boxed, free
or with a negative lower bound; half of them with coefficients spread over
twelve orders of magnitude (1e-6 to 1e6), half with small decimal ones.
Each is solved by tabsolve, clp and glpsol; the peers' common answer (where
they agree) is the reference. MILPs: 4 to 10 integer columns (one model in
three with a continuous column too, one column in five with an upper bound
of an integer and a half) with small integer costs, solved by
tabsolve's best-bound search without a cutoff and with one half a unit
worse than the optimum, against cbc (glpsol where cbc is missing); one
MILP in three has integer costs near 1e9.

An answer disagrees when its status differs from the reference or its
objective is off by more than 1e-6 of max(1, |reference|). The peers are
yardsticks for checking answers by hand; nothing of the toolkit uses them.
Prints one line per disagreement and a summary table.
"""
import math
import os
import random
import re
import subprocess
import sys
import tempfile


def fmt(x):  # the most digits that fit the fixed format's 12 columns
    for digits in range(12, 4, -1):
        text = "%.*g" % (digits, x)
        if len(text) <= 12:
            return text
    return "%.5g" % x


def coefficient(rng, wide):
    if wide:
        value = 10 ** rng.uniform(-6, 6)
        return value if rng.random() < 0.6 else -value
    return rng.choice([-1, 1]) * round(rng.uniform(0.1, 10), 1)


def random_lp(rng, wide):
    n, m = rng.randint(4, 14), rng.randint(2, 10)
    x0 = [rng.uniform(0, 5) for _ in range(n)]
    rows = []
    homes = [rng.randrange(m) for _ in range(n)]  # every column in some row
    for i in range(m):
        entries = {j: coefficient(rng, wide) for j in range(n) if homes[j] == i or rng.random() < 0.5}
        if not entries:
            entries[rng.randrange(n)] = coefficient(rng, wide)
        activity = sum(a * x0[j] for j, a in entries.items())
        kind = rng.choice("LLLGGGE")
        slack = abs(activity) * rng.uniform(0, 0.3) + rng.uniform(0, 1)
        if rng.random() < 0.1:
            slack = -slack  # perhaps infeasible
        rhs = activity + slack if kind == "L" else activity - slack if kind == "G" else activity
        rows.append((kind, entries, rhs))
    costs = [coefficient(rng, wide) if rng.random() < 0.8 else 0 for _ in range(n)]
    bounds = []
    for j in range(n):
        r = rng.random()
        if r < 0.25:
            bounds.append(("UP", j, x0[j] + rng.uniform(0, 5)))
        elif r < 0.3:
            bounds.append(("FR", j, None))
        elif r < 0.35:
            bounds.append(("LO", j, -rng.uniform(0, 5)))
    return n, rows, costs, bounds, []


def random_milp(rng, large_costs=False):
    n, m = rng.randint(4, 10), rng.randint(2, 6)
    rows = []
    for _ in range(m):
        entries = {j: rng.randint(1, 20) for j in range(n) if rng.random() < 0.6}
        if not entries:
            entries[rng.randrange(n)] = rng.randint(1, 20)
        rows.append(("L", entries, rng.randint(10, 60) + 0.5 * rng.randint(0, 1)))
    if large_costs:  # integer costs near 1e9: a pruning tolerance relative to the value fails
        costs = [-(1000000000 * rng.randint(1, 3) + rng.randint(0, 9)) for _ in range(n)]
    else:
        costs = [-rng.randint(1, 30) for _ in range(n)]
    bounds = [("UP", j, rng.randint(1, 6) + (0.5 if rng.random() < 0.2 else 0)) for j in range(n)]
    integers = list(range(n))
    if rng.random() < 1 / 3:
        integers.pop()
    return n, rows, costs, bounds, integers


def write_mps(path, model):
    n, rows, costs, bounds, integers = model
    out = ["NAME          RANDOM", "ROWS", " N  COST"]
    out += [" %s  R%d" % (kind, i + 1) for i, (kind, _, _) in enumerate(rows)]
    out.append("COLUMNS")
    marker = False
    for j in range(n):
        is_int = j in integers
        if is_int != marker:
            out.append("    MARK%04d  'MARKER'                 '%s'" %
                       (j, "INTORG" if is_int else "INTEND"))
            marker = is_int
        entries = [("COST", costs[j])] if costs[j] != 0 else []
        entries += [("R%d" % (i + 1), r[1][j]) for i, r in enumerate(rows) if j in r[1]]
        if not entries:
            entries = [("COST", 0)]
        for name, value in entries:
            out.append("    %-8s  %-8s  %12s" % ("X%d" % (j + 1), name, fmt(value)))
    if marker:
        out.append("    MARKEND   'MARKER'                 'INTEND'")
    out.append("RHS")
    for i, (_, _, rhs) in enumerate(rows):
        out.append("    %-8s  %-8s  %12s" % ("RHS", "R%d" % (i + 1), fmt(rhs)))
    out.append("BOUNDS")
    for kind, j, value in bounds:
        if kind == "FR":
            out.append(" FR BND       X%d" % (j + 1))
        else:
            out.append(" %s BND       %-8s  %12s" % (kind, "X%d" % (j + 1), fmt(value)))
    if integers:  # integer columns without an upper bound line would read as binaries
        for j in integers:
            if not any(b[1] == j and b[0] == "UP" for b in bounds):
                out.append(" PL BND       X%d" % (j + 1))
    out.append("ENDATA")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def run(cmd, timeout=60):
    try:
        p = subprocess.run(cmd, capture_output=True, text=True, timeout=timeout)
        return p.stdout + p.stderr
    except subprocess.TimeoutExpired:
        return "TIMEOUT"


def number(pattern, text):
    m = re.search(pattern, text)
    return float(m.group(1)) if m else None


def tabsolve_answer(tabsolve, path, extra=()):
    text = run([tabsolve, "--quiet", "--mps", *extra, path])
    if "Optimal solution" in text:
        return "optimal", number(r"Value of objective function:\s+(\S+)", text)
    for key, status in (("infeasible", "infeasible"), ("better than the cutoff", "infeasible"),
                        ("unbounded", "unbounded")):
        if key in text:
            return status, None
    return "failed", None


def clp_answer(path):
    text = run(["clp", path, "-solve"])
    if "Optimal objective" in text:
        return "optimal", number(r"Optimal objective\s+(\S+)", text)
    if "infeasible" in text.lower() and "dual infeasible" not in text.lower():
        return "infeasible", None
    if "dual infeasible" in text.lower() or "unbounded" in text.lower():
        return "unbounded", None
    return "failed", None


def glpsol_answer(path, mip):
    with tempfile.NamedTemporaryFile(suffix=".txt") as out:
        text = run(["glpsol", "--mps", path, "-o", out.name] + ([] if mip else ["--nomip"]))
        report = open(out.name).read() if os.path.getsize(out.name) else ""
    status = re.search(r"Status:\s+(.*)", report)
    status = status.group(1) if status else ""
    if "OPTIMAL" in status:
        return "optimal", number(r"Objective:\s+\S+ = (\S+)", report)
    if "NO PRIMAL FEASIBLE" in text or "INFEASIBLE" in status or "EMPTY" in status:
        return "infeasible", None
    if "UNBOUNDED" in text or "UNBOUNDED" in status or "NO DUAL FEASIBLE" in text:
        return "unbounded", None
    return "failed", None


def cbc_answer(path):
    text = run(["cbc", path, "-solve", "-quit"])
    if "Optimal solution found" in text:
        return "optimal", number(r"Objective value:\s+(\S+)", text)
    if "infeasible" in text.lower():
        return "infeasible", None
    if "unbounded" in text.lower():
        return "unbounded", None
    return "failed", None


def reference(a, b):
    """The peers' common answer, the one that gave an answer, or None."""
    if a[0] == "failed":
        return b if b[0] != "failed" else None
    if b[0] == "failed":
        return a
    return a if same(a, b) else None


def same(a, b):
    if a[0] != b[0]:
        return False
    if a[0] != "optimal":
        return True
    return a[1] is not None and b[1] is not None and abs(a[1] - b[1]) <= 1e-6 * max(1, abs(b[1]))


def main():
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    tabsolve = args[0]
    opt = {"--lp": 400, "--milp": 200, "--seed": 1, "--keep": None}
    for k in opt:
        if k in args:
            opt[k] = args[args.index(k) + 1]
    rng = random.Random(int(opt["--seed"]))
    work = opt["--keep"] or tempfile.mkdtemp(prefix="random_compare.")
    os.makedirs(work, exist_ok=True)
    lp = {"models": 0, "peers_disagree": 0, "disagree": 0, "failed": 0}
    for k in range(int(opt["--lp"])):
        path = os.path.join(work, "lp%04d.mps" % k)
        write_mps(path, random_lp(rng, wide=k % 2 == 1))
        ref = reference(clp_answer(path), glpsol_answer(path, False))
        lp["models"] += 1
        if ref is None:
            lp["peers_disagree"] += 1
            continue
        ours = tabsolve_answer(tabsolve, path)
        if not same(ours, ref):
            lp["disagree"] += 1
            lp["failed"] += ours[0] == "failed"
            print("lp   %s: tabsolve %s %s, peers %s %s" % (path, ours[0], ours[1], ref[0], ref[1]))
    milp = {"models": 0, "peers_disagree": 0, "disagree": 0, "disagree_cutoff": 0, "failed": 0,
            "disagree_depth": 0}
    have_cbc = subprocess.run(["sh", "-c", "command -v cbc"], capture_output=True).returncode == 0
    for k in range(int(opt["--milp"])):
        path = os.path.join(work, "milp%04d.mps" % k)
        model = random_milp(rng, large_costs=k % 3 == 2)
        write_mps(path, model)
        # One peer refuses a fractional bound of an integer column, the other
        # reads it rounded up: they get the same model with the bounds of the
        # integer columns rounded down, which has the same integer points.
        n, rows, costs, bounds, integers = model
        floored = [(kind, j, math.floor(v) if j in integers and v is not None else v)
                   for kind, j, v in bounds]
        peer_path = os.path.join(work, "milp%04d_peer.mps" % k)
        write_mps(peer_path, (n, rows, costs, floored, integers))
        ref = reference(cbc_answer(peer_path) if have_cbc else ("failed", None),
                        glpsol_answer(peer_path, True))
        milp["models"] += 1
        if ref is None:
            milp["peers_disagree"] += 1
            continue
        depth = tabsolve_answer(tabsolve, path, ["--search", "depth-first"])
        if not same(depth, ref):
            milp["disagree_depth"] += 1
            print("milp %s depth-first: tabsolve %s %s, peers %s %s" %
                  (path, depth[0], depth[1], ref[0], ref[1]))
        ours = tabsolve_answer(tabsolve, path, ["--search", "best-bound"])
        if not same(ours, ref):
            milp["disagree"] += 1
            milp["failed"] += ours[0] == "failed"
            print("milp %s: tabsolve %s %s, peers %s %s" % (path, ours[0], ours[1], ref[0], ref[1]))
        if ref[0] == "optimal":
            cut = ["--search", "best-bound", "--cutoff", "%.1f" % (ref[1] + 0.5)]
            ours = tabsolve_answer(tabsolve, path, cut)
            if not same(ours, ref):
                milp["disagree_cutoff"] += 1
                print("milp %s --cutoff %.1f: tabsolve %s %s, peers %s %s" %
                      (path, ref[1] + 0.5, ours[0], ours[1], ref[0], ref[1]))
    print("| set | models | peers disagree | tabsolve disagrees | of which failures |")
    print("|---|---|---|---|---|")
    print("| LP | %d | %d | %d | %d |" % (lp["models"], lp["peers_disagree"], lp["disagree"],
                                          lp["failed"]))
    print("| MILP best-bound | %d | %d | %d | %d |" % (milp["models"], milp["peers_disagree"],
                                                       milp["disagree"], milp["failed"]))
    print("| MILP depth-first | %d | %d | %d | - |" % (milp["models"], milp["peers_disagree"],
                                                      milp["disagree_depth"]))
    print("| MILP best-bound, cutoff 0.5 worse than the optimum | %d | %d | %d | - |" %
          (milp["models"], milp["peers_disagree"], milp["disagree_cutoff"]))


if __name__ == "__main__":
    main()
