#!/usr/bin/python3
"""Building a model of 1 million nonzeros from a scipy.sparse matrix with
the Python package, against reading the same model from a fixed MPS file.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_build_bench.py prepare DIR
    PYTHONPATH=build/python /usr/bin/python3 bench/python_build_bench.py compare DIR
    ... build DIR / read DIR    one of the two alone (to time whole processes)

prepare writes DIR/model.npz (the matrix, objective, right-hand sides and
bounds) and DIR/model.mps (the same model written by the library); compare
times both in one process, alternating, and prints the best of each and
their ratio."""

import sys
import time
import warnings

import numpy as np
import scipy.sparse

import tabmodel

ROWS, COLUMNS, PER_COLUMN = 100_000, 100_000, 10  # 1,000,000 nonzeros


def prepare(folder):
    rng = np.random.default_rng(7)
    rows = np.concatenate([rng.choice(ROWS, PER_COLUMN, replace=False) for _ in range(COLUMNS)])
    cols = np.repeat(np.arange(COLUMNS), PER_COLUMN)
    values = rng.integers(1, 100, rows.size).astype(float)
    A = scipy.sparse.csc_matrix((values, (rows, cols)), shape=(ROWS, COLUMNS))
    c = rng.integers(-50, 50, COLUMNS).astype(float)
    b = rng.integers(100, 1000, ROWS).astype(float)
    upper = np.full(COLUMNS, 10.0)
    scipy.sparse.save_npz(f"{folder}/matrix.npz", A)
    np.savez(f"{folder}/vectors.npz", c=c, b=b, upper=upper)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # names longer than 8 characters are noted
        build(folder).write_mps(f"{folder}/model.mps")


def inputs(folder):
    A = scipy.sparse.load_npz(f"{folder}/matrix.npz").tocoo()
    v = np.load(f"{folder}/vectors.npz")
    return A, v["c"], v["b"], v["upper"]


def build(folder, loaded=None):
    A, c, b, upper = loaded or inputs(folder)
    m = tabmodel.Model(A.shape[0], A.shape[1])
    m.set_objective(c)
    m.set_matrix(A)
    m.set_rows("<=", b)
    m.set_bounds(np.zeros(A.shape[1]), upper)
    return m


def read(folder):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return tabmodel.read(f"{folder}/model.mps", format="mps")


def compare(folder, repeats=5):
    A, c, b, upper = inputs(folder)
    # (The CSR and CSC rows include making that matrix from the COO one.)
    runs = {
        "build from scipy.sparse COO": lambda: build(folder, (A, c, b, upper)),
        "build from scipy.sparse CSR": lambda: build(folder, (A.tocsr(), c, b, upper)),
        "build from scipy.sparse CSC": lambda: build(folder, (A.tocsc(), c, b, upper)),
        "read fixed MPS": lambda: read(folder),
    }
    best = dict.fromkeys(runs, float("inf"))
    for _ in range(repeats):
        for name, run in runs.items():
            started = time.perf_counter()
            model = run()
            best[name] = min(best[name], time.perf_counter() - started)
            assert model.num_nonzeros == COLUMNS * PER_COLUMN + np.count_nonzero(c)
            del model
    read_time = best["read fixed MPS"]
    for name, seconds in best.items():
        print(f"{name:30} {seconds:.3f} s   {seconds / read_time:.2f} of the read")


if __name__ == "__main__":
    command, folder = sys.argv[1], sys.argv[2]
    {"prepare": prepare, "compare": compare, "build": build, "read": read}[command](folder)
