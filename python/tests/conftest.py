"""Shared fixtures of the Python tests: the public models folder and small
models written as each format reads them."""

import os
import pathlib

import pytest

DATA_DIR = pathlib.Path(os.environ.get("TABMODEL_DATA_DIR",
                                       pathlib.Path(__file__).parents[3] / "shared" / "data"))
SOURCE_DIR = pathlib.Path(os.environ.get("TABMODEL_SOURCE_DIR", pathlib.Path(__file__).parents[2]))


def known_optima(folder):
    """(name, path, optimum) of a data folder's optima.tsv; skips without it."""
    table = DATA_DIR / folder / "optima.tsv"
    if not table.exists():
        pytest.skip(f"no public models in {DATA_DIR}")
    rows = [line.split("\t") for line in table.read_text().splitlines()[1:] if line.strip()]
    return {r[0]: (DATA_DIR / folder / f"{r[0]}.mps", float(r[-1])) for r in rows}


# min x + 2y subject to x + y <= 4, x + y >= 1 (optimum 1), in each format.
TINY_LP = "min: x + 2y;\nc1: x + y <= 4;\nc2: x + y >= 1;\n"
TINY_COMMON = """\\ the same model in the common LP dialect
Minimize
 cost: x + 2 y
Subject To
 c1: x + y <= 4
 c2: x + y >= 1
End
"""
TINY_FIXED = """NAME          TINY
ROWS
 N  COST
 L  LIM1
 G  LIM2
COLUMNS
    X         COST         1.0         LIM1         1.0
    X         LIM2         1.0
    Y         COST         2.0         LIM1         1.0
    Y         LIM2         1.0
RHS
    RHS       LIM1         4.0         LIM2         1.0
ENDATA
"""
TINY_FREE = """NAME TINY
OBJSENSE
    MIN
ROWS
 N COST
 L LIM1
 G LIM2
COLUMNS
 X COST 1 LIM1 1
 X LIM2 1
 Y COST 2 LIM1 1
 Y LIM2 1
RHS
 RHS LIM1 4 LIM2 1
ENDATA
"""
