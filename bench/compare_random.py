#!/usr/bin/env python3
"""Compares tabsolve's verdicts on random small models with those of peers.

Usage: compare_random.py [--lp N] [--milp N] [--seed S] [--jobs J] [--keep DIR]
                         [--tabsolve PATH]

Writes random LPs and small integer programs as fixed-column MPS (short
names, ranges in RANGES) and solves each file with tabsolve under two
settings per kind of model:
  LP:   --method specified, --method dual            peers: glpsol, clp
  MILP: --search best-bound,
        --search depth-first --epsilon 1e-9          peers: glpsol, cbc
Every MILP is also solved with --cutoff just below and just above the
peers' optimum (the expected verdicts follow from that optimum).

Statuses and objectives (1e-6 relative) are compared. A verdict of ours
that differs from two peers which agree with each other is a finding,
unless glpsol in rational arithmetic (--exact) sides with ours (LPs only);
models where the peers disagree are counted apart. The referee is not
final either: on a model whose equality rows contradict each other by
2e-12 of their terms (a Farkas combination checked in fractions proves it
infeasible) it reported an optimum. The table gives, for
each setting, the models compared and the findings by kind; with --keep,
the files of the findings stay in DIR for a closer look.

The peers are benchmark tools only: nothing in the tests needs them.
"""
import argparse
import copy
import math
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

REL_TOL = 1e-6
# Integer programs' optima are also compared to this absolute tolerance:
# with costs near 1e9, one unit is far below the relative one.
MILP_ABS_TOL = 1e-3
TIME_LIMIT = 60
# The box that tells an unbounded integer program from one without integer points.
BOX = 1e4


# ---------------------------------------------------------------- models

def number(value):
    """A number that fits the 12 characters of a fixed MPS field."""
    for digits in range(12, 0, -1):
        text = f"{value:.{digits}g}"
        if len(text) <= 12:
            return text
    raise ValueError(value)


def coefficient(rng, wide):
    mantissa = rng.choice([-1, 1]) * rng.uniform(1, 9.99)
    if wide:
        return mantissa * 10.0 ** rng.randint(-6, 5)
    return float(rng.randint(-9, 9) or 1)


class Model:
    def __init__(self):
        self.rows = []      # (name, kind 'L' 'G' 'E', {col: a}, rhs, range or None)
        self.cols = []      # (name, cost, lower, upper, integer)
        self.bound_kinds = {}

    def write(self, path):
        out = ["NAME          RANDOM", "ROWS", " N  OBJ"]
        for name, kind, _, _, _ in self.rows:
            out.append(f" {kind}  {name}")
        out.append("COLUMNS")
        in_int = False
        for j, (cname, cost, _, _, integer) in enumerate(self.cols):
            if integer != in_int:
                marker = "'INTORG'" if integer else "'INTEND'"
                out.append(f"    {'MARKER':<8}  'MARKER'{'':<17}{marker}")
                in_int = integer
            entries = [("OBJ", cost)] if cost != 0 else []
            entries += [(r[0], r[2][j]) for r in self.rows if r[2].get(j, 0) != 0]
            if not entries:
                entries = [("OBJ", 0.0)]
            for rname, a in entries:
                out.append(f"    {cname:<8}  {rname:<8}  {number(a):>12}")
        if in_int:
            out.append(f"    {'MARKER':<8}  'MARKER'{'':<17}'INTEND'")
        out.append("RHS")
        for name, _, _, rhs, _ in self.rows:
            if rhs != 0:
                out.append(f"    {'RHS':<8}  {name:<8}  {number(rhs):>12}")
        if any(r[4] is not None for r in self.rows):
            out.append("RANGES")
            for name, _, _, _, rng_ in self.rows:
                if rng_ is not None:
                    out.append(f"    {'RNG':<8}  {name:<8}  {number(rng_):>12}")
        bounds = []
        for cname, _, lower, upper, integer in self.cols:
            if integer and upper == math.inf and lower != -math.inf:
                # Some readers give an integer column without an upper bound
                # the upper bound 1; PL says plainly that it has none.
                bounds.append(("PL", cname, None))
            if lower == -math.inf and upper == math.inf:
                bounds.append(("FR", cname, None))
            elif lower == upper:
                bounds.append(("FX", cname, lower))
            else:
                if lower != 0:
                    bounds.append(("LO", cname, lower))
                if upper != math.inf:
                    bounds.append(("UP", cname, upper))
        if bounds:
            out.append("BOUNDS")
            for kind, cname, value in bounds:
                field = f"{number(value):>12}" if value is not None else ""
                out.append(f" {kind} {'BND':<8}  {cname:<8}  {field}".rstrip())
        out.append("ENDATA")
        with open(path, "w") as f:
            f.write("\n".join(out) + "\n")


def random_bounds(rng, integer):
    """Bounds of each kind, and a point inside them."""
    kind = rng.choice(["box", "box", "lower", "neglower", "free", "fixed", "upper_only", "default"])
    if integer:
        kind = rng.choice(["box", "box", "box", "neglower", "fixed", "binary"])
    if kind == "binary":
        return 0.0, 1.0, float(rng.randint(0, 1))
    if kind == "box":
        lo = float(rng.randint(-5, 3)) if rng.random() < 0.4 else 0.0
        up = lo + rng.randint(1, 10)
        return lo, up, rng.uniform(lo, up) if not integer else float(rng.randint(int(lo), int(up)))
    if kind == "neglower":
        lo = -float(rng.randint(1, 8))
        up = float(rng.randint(0, 6)) if integer else math.inf
        return lo, up, float(rng.randint(int(lo), int(up) if integer else 5))
    if kind == "lower":
        lo = float(rng.randint(1, 4))
        return lo, math.inf, lo + rng.uniform(0, 5)
    if kind == "free":
        return -math.inf, math.inf, rng.uniform(-5, 5)
    if kind == "fixed":
        v = float(rng.randint(-3, 5))
        return v, v, v
    if kind == "upper_only":
        # MI would give (-inf, 0] here but (-inf, inf) to the peers' readers.
        up = float(rng.randint(1, 9))
        return 0.0, up, rng.uniform(0, up)
    return 0.0, math.inf, rng.uniform(0, 5)


def random_model(rng, integer_program):
    """A random model, feasible at a planted point unless made infeasible."""
    m = Model()
    if integer_program:
        n, rows = rng.randint(4, 12), rng.randint(3, 8)
        wide = False
    else:
        n, rows = rng.randint(4, 14), rng.randint(3, 10)
        wide = rng.random() < 0.5
    # A fifth of the integer programs have costs near 1e9, where a relative
    # tolerance on the objective spans whole units.
    large_costs = integer_program and rng.random() < 0.2
    point = []
    for j in range(n):
        integer = integer_program and rng.random() < 0.8
        lo, up, x = random_bounds(rng, integer)
        cost = coefficient(rng, wide) if rng.random() < 0.85 else 0.0
        if large_costs and cost != 0:
            cost = rng.choice([-1, 1]) * 1e9 + cost
        m.cols.append([f"C{j + 1}", cost, lo, up, integer])
        point.append(x)
    # Integer columns first, in one marker block.
    order = sorted(range(n), key=lambda j: not m.cols[j][4])
    m.cols = [m.cols[j] for j in order]
    point = [point[j] for j in order]
    for j, c in enumerate(m.cols):
        c[0] = f"C{j + 1}"
    for i in range(rows):
        entries = {}
        for j in range(n):
            if rng.random() < 0.5:
                entries[j] = coefficient(rng, wide)
        if not entries:
            entries[rng.randrange(n)] = coefficient(rng, wide)
        activity = sum(a * point[j] for j, a in entries.items())
        scale = max(1.0, max(abs(a) for a in entries.values()))
        slack = rng.uniform(0, 3) * scale if rng.random() < 0.7 else 0.0
        kind = rng.choice(["L", "G", "E", "RL", "RG"])
        if integer_program:
            activity = round(activity)
            slack = round(slack)
        rng_value = None
        if kind == "L":
            rhs = activity + slack
        elif kind == "G":
            rhs = activity - slack
        elif kind == "E":
            rhs = activity
        else:
            width = (rng.uniform(0.5, 4) * scale) if not integer_program else rng.randint(1, 6)
            rng_value = width + slack
            if kind == "RL":
                rhs = activity + slack
            else:
                rhs = activity - slack
            kind = kind[1]
        m.rows.append((f"R{i + 1}", kind, entries, rhs, rng_value))
    made = "random"
    draw = rng.random()
    if draw < 0.12:
        # Infeasible: a row's twin that asks for more than the row allows.
        name, kind, entries, rhs, _ = m.rows[0]
        gap = max(1.0, abs(rhs)) * rng.choice([1e-3, 0.5, 2])
        if integer_program:
            gap = 1.0
        if kind == "G":
            m.rows.append((f"R{rows + 1}", "L", dict(entries), rhs - gap, None))
        else:
            m.rows.append((f"R{rows + 1}", "G", dict(entries), rhs + gap, None))
        m.rows[0] = (name, "L" if kind != "G" else "G", entries, rhs, None)
        made = "infeasible"
    elif draw < 0.24:
        # Unbounded: a new free or lower-bounded column that lowers the
        # objective and loosens every row it enters.
        j = len(m.cols)
        free = rng.random() < 0.5
        cost = -abs(coefficient(rng, wide))
        m.cols.append([f"C{j + 1}", cost, -math.inf if free else 0.0, math.inf,
                       integer_program and rng.random() < 0.5])
        if integer_program and not m.cols[-1][4]:
            pass
        new_rows = []
        for name, kind, entries, rhs, rv in m.rows:
            if rng.random() < 0.5 and kind != "E":
                entries = dict(entries)
                a = abs(coefficient(rng, wide))
                entries[j] = -a if kind == "L" else a
                if rv is not None:
                    rv = None
            new_rows.append((name, kind, entries, rhs, rv))
        m.rows = new_rows
        # Keep the integer columns in one block.
        if m.cols[-1][4]:
            m.cols.insert(0, m.cols.pop())
            remap = {j: 0}
            for k in range(j):
                remap[k] = k + 1
            m.rows = [(nm, kd, {remap[c]: a for c, a in e.items()}, rh, rv)
                      for nm, kd, e, rh, rv in m.rows]
            for k, c in enumerate(m.cols):
                c[0] = f"C{k + 1}"
        made = "unbounded"
    return m, made


# ---------------------------------------------------------------- solvers

def run(cmd, cwd):
    try:
        p = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True, timeout=TIME_LIMIT)
        return p.returncode, p.stdout, p.stderr
    except subprocess.TimeoutExpired:
        return None, "", "timeout"


def read_first_lines(path, count=2):
    try:
        with open(path) as f:
            return [f.readline() for _ in range(count)]
    except OSError:
        return []


def ours(tabsolve, path, args, cwd):
    sol = path + ".ours.sol"
    rc, out, err = run([tabsolve, "--mps", path, "--quiet", "--write-solution", sol] + args, cwd)
    if rc is None:
        return ("timeout", None)
    lines = read_first_lines(sol, 3)
    if len(lines) < 2 or not lines[1].startswith("status"):
        return (f"error{rc}", None)
    word = lines[1].split()[1]
    status = {"optimal": "optimal", "infeasible": "infeasible", "unbounded": "unbounded",
              "failed": "failed"}.get(word, word)
    value = None
    if status == "optimal" and len(lines) > 2 and lines[2].startswith("objective"):
        value = float(lines[2].split()[1])
    return (status, value)


def glpsol(path, integer, cwd, exact=False):
    sol = path + (".exact.sol" if exact else ".glp.sol")
    # Without the LP presolver, which cannot tell unbounded from infeasible.
    cmd = ["glpsol", "--mps", path, "-w", sol, "--tmlim", str(TIME_LIMIT)]
    cmd += ["--exact"] if exact else [] if integer else ["--nopresol"]
    rc, out, err = run(cmd, cwd)
    if rc is None:
        return ("timeout", None)
    text = out
    if ("PROBLEM HAS NO PRIMAL FEASIBLE SOLUTION" in text or "LP HAS NO PRIMAL FEASIBLE" in text or
            "PROBLEM HAS NO FEASIBLE SOLUTION" in text):
        return ("infeasible", None)
    if "LP HAS UNBOUNDED PRIMAL SOLUTION" in text or "PROBLEM HAS UNBOUNDED SOLUTION" in text:
        return ("unbounded", None)
    if "PROBLEM HAS NO DUAL FEASIBLE SOLUTION" in text or "LP HAS NO DUAL FEASIBLE" in text:
        # Presolve cannot tell unbounded from infeasible here.
        return ("unbounded_or_infeasible", None)
    if integer and "INTEGER OPTIMAL SOLUTION FOUND" not in text:
        if "PROBLEM HAS NO INTEGER FEASIBLE SOLUTION" in text:
            return ("infeasible", None)
        return ("unknown", None)
    for line in open(sol) if os.path.exists(sol) else []:
        parts = line.split()
        if parts[:2] == ["s", "bas"] and len(parts) >= 7:
            if parts[4] == "f" and parts[5] == "f":
                return ("optimal", float(parts[6]))
            if parts[4] in ("n", "i"):
                return ("infeasible", None)
            if parts[5] in ("n", "i"):
                return ("unbounded", None)
            return ("unknown", None)
        if parts[:2] == ["s", "mip"] and len(parts) >= 6:
            if parts[4] == "o":
                return ("optimal", float(parts[5]))
            if parts[4] == "n":
                return ("infeasible", None)
            return ("unknown", None)
    return ("unknown", None)


COIN_STATUS = [("Optimal", "optimal"), ("Infeasible", "infeasible"),
               ("Integer infeasible", "infeasible"), ("Unbounded", "unbounded")]


def coin(program, path, cwd):
    sol = path + f".{program}.sol"
    cmd = [program, path]
    cmd += ["-dualsimplex"] if program == "clp" else ["-sec", str(TIME_LIMIT), "-solve"]
    cmd += ["-solu", sol]
    if program == "cbc":
        cmd += ["-quit"]
    rc, out, err = run(cmd, cwd)
    if rc is None:
        return ("timeout", None)
    head = read_first_lines(sol, 1)
    head = head[0] if head else ""
    if program == "cbc":
        if "Result - Optimal solution found" in out:
            m = re.search(r"Objective value:\s*(\S+)", out)
            return ("optimal", float(m.group(1)) if m else None)
        if re.search(r"Result - (Problem proven infeasible|Linear relaxation infeasible)", out):
            return ("infeasible", None)
        if "unbounded" in out.lower() and "Result" in out:
            return ("unbounded", None)
    if head.startswith("Optimal"):
        return ("optimal", float(head.split()[-1]))
    for prefix, status in COIN_STATUS:
        if head.startswith(prefix):
            return (status, None)
    if "Dual infeasible" in out or "Dual infeasible" in head:
        return ("unbounded", None)
    if "Primal infeasible" in out or "Primal infeasible" in head:
        return ("infeasible", None)
    return ("unknown", None)


# ---------------------------------------------------------------- comparison

def same(a, b, integer=False):
    if a[0] != b[0]:
        return False
    if a[0] != "optimal":
        return True
    if a[1] is None or b[1] is None:
        return False
    tol = REL_TOL * max(1.0, abs(a[1]), abs(b[1]))
    return abs(a[1] - b[1]) <= (min(tol, MILP_ABS_TOL) if integer else tol)


def kind_of(mine, truth):
    if mine[0] == truth[0]:
        return "objective"
    return f"{mine[0]} for {truth[0]}"


LP_SETTINGS = [("lp specified", ["--method", "specified"]), ("lp dual", ["--method", "dual"])]
MILP_SETTINGS = [("milp best-bound", ["--search", "best-bound"]),
                 ("milp depth-first e=1e-9", ["--search", "depth-first", "--epsilon", "1e-9"])]


def cutoff_cases(truth):
    """(label, cutoff, expected verdict) around a peer optimum (minimising)."""
    if truth[0] != "optimal":
        return []
    opt = truth[1]
    delta = max(1e-4, 1e-5 * abs(opt))
    return [("cutoff below", opt - 0.5 if opt == round(opt) else opt - delta, ("infeasible", None)),
            ("cutoff above", opt + 0.5 if opt == round(opt) else opt + delta, truth)]


def compare_one(task):
    index, integer, seed, tabsolve, workdir = task
    rng = random.Random(seed)
    model, made = random_model(rng, integer)
    path = os.path.join(workdir, f"{'milp' if integer else 'lp'}{index:04d}.mps")
    model.write(path)
    g = glpsol(path, integer, workdir)
    p = coin("cbc" if integer else "clp", path, workdir)
    results = []
    agree = same(g, p, integer)
    truth = g if agree else None
    exact = None
    if integer and truth is not None and truth[0] == "unbounded":
        # The peers call an integer program unbounded when its relaxation
        # is; whether it has an integer point at all, a boxed copy tells.
        boxed = copy.deepcopy(model)
        for col in boxed.cols:
            col[2] = max(col[2], -BOX)
            col[3] = min(col[3], BOX)
        boxed_path = path[:-4] + "_boxed.mps"
        boxed.write(boxed_path)
        if coin("cbc", boxed_path, workdir)[0] == "infeasible":
            truth = ("infeasible", None)
    for label, args in (MILP_SETTINGS if integer else LP_SETTINGS):
        mine = ours(tabsolve, path, args, workdir)
        if truth is None:
            results.append((label, "peers disagree", path, mine, g, p))
            continue
        verdict = None if same(mine, truth, integer) else kind_of(mine, truth)
        if verdict is not None and not integer:
            # Rational arithmetic as the referee: the peers' floating point
            # can be the one that is wrong on these spreads.
            if exact is None:
                exact = glpsol(path, False, workdir, exact=True)
            if same(mine, exact):
                verdict = "exact arithmetic sides with ours"
        results.append((label, verdict, path, mine, truth, p))
        if integer:
            for clabel, cutoff, expected in cutoff_cases(truth):
                mine = ours(tabsolve, path, args + ["--cutoff", repr(cutoff)], workdir)
                verdict = None if same(mine, expected, integer) else kind_of(mine, expected)
                results.append((f"{label} {clabel}", verdict, path, mine, expected, cutoff))
    return made, results


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--lp", type=int, default=300)
    ap.add_argument("--milp", type=int, default=200)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--keep", default=None, help="directory for the files of the findings")
    ap.add_argument("--tabsolve", default=os.path.join(os.path.dirname(__file__), "..", "build",
                                                        "bin", "tabsolve"))
    ap.add_argument("--verbose", action="store_true", help="one line per finding")
    args = ap.parse_args()
    tabsolve = os.path.abspath(args.tabsolve)
    workdir = tempfile.mkdtemp(prefix="compare_random.")
    tasks = [(i, False, args.seed * 1000003 + i, tabsolve, workdir) for i in range(args.lp)]
    tasks += [(i, True, args.seed * 2000003 + i, tabsolve, workdir) for i in range(args.milp)]
    table = {}
    made_counts = {}
    findings = []
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for made, results in pool.map(compare_one, tasks):
            made_counts[made] = made_counts.get(made, 0) + 1
            for label, verdict, path, mine, truth, extra in results:
                row = table.setdefault(label, {"models": 0, "peers disagree": 0, "exact": 0, "kinds": {}})
                row["models"] += 1
                if verdict == "peers disagree":
                    row["peers disagree"] += 1
                elif verdict == "exact arithmetic sides with ours":
                    row["exact"] += 1
                elif verdict is not None:
                    row["kinds"][verdict] = row["kinds"].get(verdict, 0) + 1
                    findings.append((label, verdict, path, mine, truth, extra))
    print(f"models made: " + ", ".join(f"{k} {v}" for k, v in sorted(made_counts.items())))
    print("peers≠: the two peers disagree; exact: both peers differ from ours, and glpsol's")
    print("rational arithmetic agrees with ours; found: ours differs from two agreeing peers")
    print(f"{'setting':<36} {'models':>6} {'peers≠':>6} {'exact':>6} {'found':>6}  kinds")
    for label, row in table.items():
        found = sum(row["kinds"].values())
        kinds = "; ".join(f"{k}: {v}" for k, v in sorted(row["kinds"].items()))
        print(f"{label:<36} {row['models']:>6} {row['peers disagree']:>6} {row['exact']:>6} {found:>6}  {kinds}")
    if args.verbose:
        for label, verdict, path, mine, truth, extra in findings:
            print(f"{os.path.basename(path)} [{label}] {verdict}: ours {mine} peers {truth} ({extra})")
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
        for f in {f[2] for f in findings}:
            shutil.copy(f, args.keep)
    shutil.rmtree(workdir, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
