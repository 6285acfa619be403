"""tabmodel: linear and mixed-integer programs, built from numpy and
scipy.sparse, read from and written to LP text, the common LP dialect and MPS files,
and solved.

    import numpy as np, tabmodel
    m = tabmodel.Model(rows=2, columns=2)
    m.set_objective([2, 3])                     # minimise 2x + 3y
    m.set_matrix(np.array([[1, 1], [1, -1]]))   # constraint rows
    m.set_row_bounds([2, -np.inf], [np.inf, 4]) # x + y >= 2, x - y <= 4
    m.set_integer([False, True])
    result = m.solve()
    print(result.status, result.objective, result.x)

Indices count from 0 everywhere: constraint 0 is the model's first
constraint and column 0 its first column (the library itself numbers them
from 1; the conversion happens once, at the boundary). The objective is set
and read on its own (set_objective, objective).

The library holds its working state process-wide: the package lets one call
into it run at a time (a lock), in every thread. A solve releases the GIL
while it runs; Ctrl-C stops it (the model stays consistent) and raises
KeyboardInterrupt. Misuse of the interface and bad input raise
tabmodel.Error with the library's message; the interpreter lives on.
Warnings of the library become Python warnings: tabmodel.NoteWarning for the
'note: ' lines that say what a file format could not carry, and
tabmodel.LibraryWarning for the others.
"""

import enum as _enum
import gzip as _gzip
import os as _os
from dataclasses import dataclass as _dataclass
from typing import Optional as _Optional

import numpy as _np

from . import _core
from ._core import EQ, GE, LE, NAME_LEN, Error, LibraryWarning, NoteWarning

__all__ = [
    "Model", "SolveResult", "Status", "ReadError", "Error", "LibraryWarning", "NoteWarning",
    "read", "linprog", "LE", "EQ", "GE", "NAME_LEN",
]


class Status(_enum.IntEnum):
    """How a solve ended (the library's status codes)."""

    OPTIMAL = 0          #: an optimum was found
    NOT_BETTER = 1       #: nothing better than the cutoff was found
    INFEASIBLE = 2       #: no point satisfies the rows, bounds and integer marks
    UNBOUNDED = 3        #: the objective improves without bound
    FAILED = 4           #: numerical failure the recovery path could not cure
    RUNNING = 5          #: (not returned by a finished solve)
    LIMIT_FEASIBLE = 6   #: stopped at a limit with a feasible point
    LIMIT_NONE = 7       #: stopped at a limit before any feasible point
    BROKEN_OFF = 8       #: stopped from outside


class ReadError(Error):
    """A model file that could not be read: the attributes format (the
    format of the failed read), line (0 when the message names none) and
    status tell more."""


@_dataclass
class SolveResult:
    """The outcome of Model.solve.

    status: a Status. objective: the objective value (in the model's sense),
    or None without a solution. x: the column values; row_activity: each
    constraint's value a.x; duals: the dual value of each constraint, as the
    library reports them (numpy arrays, None without a solution).
    iterations: simplex iterations in all; nodes: branch-and-bound nodes
    solved. best_bound and gap: of a best-bound search (else None).
    stopped_by: 'time', 'nodes' or None: the limit that ended the solve.
    """

    status: Status
    objective: _Optional[float]
    x: _Optional[_np.ndarray]
    row_activity: _Optional[_np.ndarray]
    duals: _Optional[_np.ndarray]
    iterations: int
    nodes: int
    best_bound: _Optional[float]
    gap: _Optional[float]
    stopped_by: _Optional[str]

    @property
    def success(self):
        """True when an optimum was found."""
        return self.status == Status.OPTIMAL


_KIND_CODES = {"<=": LE, "=<": LE, "L": LE, "==": EQ, "=": EQ, "E": EQ, ">=": GE, "=>": GE,
               "G": GE}
_KIND_CODES.update({LE: LE, EQ: EQ, GE: GE})


def _kind_code(kind):
    try:
        return _KIND_CODES[kind]
    except (KeyError, TypeError):
        raise ValueError(f"unknown constraint kind {kind!r}: use '<=', '>=' or '=='") from None


def _dense(values, length, what):
    """A dense float vector from an array, a scalar or (indices, values)."""
    if isinstance(values, tuple) and len(values) == 2:
        out = _np.zeros(length)
        out[_np.asarray(values[0], dtype=_np.intp)] = _np.asarray(values[1], dtype=float)
        return out
    array = _np.asarray(values, dtype=float)
    if array.ndim == 0:
        return _np.full(length, float(array))
    if array.shape != (length,):
        raise ValueError(f"{what} needs {length} values, got shape {array.shape}")
    return array


class Model(_core._Model):
    """One linear or mixed-integer program, owning its library record.

    Model(rows=0, columns=0) makes a model with `rows` constraints of the
    form 0 <= 0 and `columns` continuous columns with bounds 0 and inf,
    minimising 0. Fill it in bulk (set_objective, set_matrix,
    set_row_bounds or set_rows, set_bounds, set_integer, the set_*_names)
    or grow it one constraint or column at a time (add_row, add_column).
    Indices count from 0: constraint 0 is the first constraint, column 0
    the first column; the objective is set and read on its own.
    """

    def set_matrix(self, A):
        """Replaces the constraint coefficients by A, shape (num_rows,
        num_columns): a scipy.sparse matrix of any format (CSC, CSR, COO,
        ...; duplicate entries are added up) or a dense array. Zeros are not
        stored. The objective is left as it is."""
        shape = (self.num_rows, self.num_columns)
        if hasattr(A, "tocsc"):
            if A.shape != shape:
                raise ValueError(f"the matrix must have shape {shape}, not {A.shape}")
            csc = A.tocsc(copy=True) if A.format != "csc" else A.copy()
            csc.sum_duplicates()  # also sorts the rows within each column
            indptr, indices, data = csc.indptr, csc.indices, csc.data
        else:
            dense = _np.asarray(A, dtype=float)
            if dense.shape != shape:
                raise ValueError(f"the matrix must have shape {shape}, not {dense.shape}")
            columns, rows = _np.nonzero(dense.T)  # column by column, rows increasing
            indices = rows.astype(_np.int32)
            data = dense.T[columns, rows]
            indptr = _np.zeros(shape[1] + 1, dtype=_np.int32)
            _np.cumsum(_np.bincount(columns, minlength=shape[1]), out=indptr[1:])
        self._set_matrix_csc(indptr.astype(_np.int32, copy=False),
                             indices.astype(_np.int32, copy=False),
                             _np.asarray(data, dtype=float))

    def matrix(self):
        """The constraint coefficients as a scipy.sparse.csc_matrix of shape
        (num_rows, num_columns)."""
        import scipy.sparse
        indptr, indices, data = self._matrix_csc()
        return scipy.sparse.csc_matrix((data, indices, indptr),
                                       shape=(self.num_rows, self.num_columns))

    def set_rows(self, kinds, rhs, ranges=None):
        """Sets every constraint's kind ('<=', '>=', '==' or tabmodel.LE,
        GE, EQ; one for all or one each), right-hand side and, optionally,
        range R (inf: none): a '<=' row with a range holds b - R <= a.x <= b,
        a '>=' row b <= a.x <= b + R; equalities take no range."""
        n = self.num_rows
        if isinstance(kinds, (str, int)):
            kinds = [kinds] * n
        codes = _np.array([_kind_code(k) for k in kinds], dtype=_np.int32)
        self._set_rows(codes, _dense(rhs, n, "rhs"),
                       None if ranges is None else _dense(ranges, n, "ranges"))

    def set_row_bounds(self, lower, upper):
        """Sets each constraint to lower <= a.x <= upper (numpy arrays or
        scalars, -inf/inf for no bound): an equality where they are equal,
        '<=' or '>=' where one is infinite, a ranged row where both are
        finite, and a free row (a.x <= inf) where neither is."""
        n = self.num_rows
        lo, up = _dense(lower, n, "lower"), _dense(upper, n, "upper")
        if _np.any(lo > up):
            raise ValueError("a lower row bound is above its upper bound")
        kinds = _np.full(n, LE, dtype=_np.int32)
        rhs = up.copy()
        ranges = _np.where(_np.isfinite(lo), up - lo, _np.inf)
        only_lower = _np.isinf(up) & _np.isfinite(lo)
        kinds[only_lower] = GE
        rhs[only_lower] = lo[only_lower]
        kinds[lo == up] = EQ
        self._set_rows(kinds, rhs, ranges)

    @property
    def row_lower(self):
        """Each constraint's lower end (-inf: none), from kind, rhs and range."""
        kinds, rhs, ranges = self.row_kinds, self.rhs, self.ranges
        return _np.where(kinds == LE, rhs - ranges, rhs)

    @property
    def row_upper(self):
        """Each constraint's upper end (inf: none), from kind, rhs and range."""
        kinds, rhs, ranges = self.row_kinds, self.rhs, self.ranges
        return _np.where(kinds == GE, rhs + ranges, rhs)

    def add_row(self, coefficients, kind="<=", rhs=0.0, range=None, name=None):
        """Appends a constraint and returns its index (0-based).
        coefficients: one per column, or a pair (column indices, values);
        kind '<=', '>=' or '=='; range as in set_rows."""
        row = _dense(coefficients, self.num_columns, "the row")
        i = self._add_row(row, _kind_code(kind), float(rhs),
                          _np.inf if range is None else float(range))
        if name is not None:
            self.set_row_name(i, name)
        return i

    def add_column(self, coefficients, objective=0.0, lower=0.0, upper=_np.inf,
                   integer=False, name=None):
        """Appends a column and returns its index (0-based). coefficients:
        one per constraint, or a pair (constraint indices, values)."""
        column = _dense(coefficients, self.num_rows, "the column")
        j = self._add_column(column, float(objective), float(lower), float(upper), bool(integer))
        if name is not None:
            self.set_column_name(j, name)
        return j

    def copy(self):
        """An independent copy of the model."""
        other = Model()
        self._copy_into(other)
        return other

    def write_lp(self, path):
        """Writes the model as LP text. What LP text cannot hold (ranges,
        negative lower bounds, ...) is lost with a NoteWarning."""
        self._write_lp(_os.fspath(path))

    def write_mps(self, path):
        """Writes the model as fixed-column MPS. What it cannot hold (names
        longer than 8 characters, ...) is said in a NoteWarning."""
        self._write_mps(_os.fspath(path))

    def write_free_mps(self, path):
        """Writes the model as free-format MPS (names of up to 24
        characters, OBJSENSE for a maximisation). What it cannot hold is said
        in a NoteWarning."""
        self._write_free_mps(_os.fspath(path))

    def write_common_lp(self, path):
        """Writes the model in the common LP dialect (Minimize/Maximize,
        Subject To, Bounds, General, Binary, End). Names the dialect cannot
        take are replaced, with a NoteWarning."""
        self._write_common_lp(_os.fspath(path))

    def solve(self, method="specified", search="depth-first", time_limit=None,
              node_limit=None, epsilon=None, scale=False):
        """Solves the model and returns a SolveResult.

        method: 'specified' (the library's own simplex, the default) or
        'dual' (the dual simplex in double precision, much faster on large
        models; the best-bound search solves its nodes with it either way). search:
        'depth-first' or 'best-bound' (for integer columns). time_limit:
        seconds; node_limit: branch-and-bound nodes; at a limit the status
        is LIMIT_FEASIBLE with the best point found, or LIMIT_NONE.
        epsilon: the integrality tolerance for this solve (default 0.001).
        scale: solve a scaled copy (the model keeps its units). The GIL is
        released while the solve runs; Ctrl-C stops it and raises
        KeyboardInterrupt, leaving the model consistent."""
        r = self._solve(method, search, None if time_limit is None else float(time_limit),
                        None if node_limit is None else int(node_limit),
                        None if epsilon is None else float(epsilon), bool(scale))
        r["status"] = Status(r["status"])
        return SolveResult(**r)

    def __repr__(self):
        return (f"<tabmodel.Model {self.name!r}: {self.num_rows} constraints, "
                f"{self.num_columns} columns, {'max' if self.maximize else 'min'}>")


_FORMATS = {None: "detect", "lp": "lp", "mps": "mps", "fixed-mps": "fixed-mps",
            "free-mps": "free-mps", "common-lp": "common-lp"}


def read(path, format=None):
    """Reads a model file and returns a Model.

    format: None (found from the content: LP text, the common LP dialect,
    fixed MPS or free MPS, as the library detects it), 'lp', 'mps' (fixed
    columns), 'free-mps' or 'common-lp'. A gzip-compressed file (.gz, or any file starting with the
    gzip signature) is decompressed first. The model's attributes
    source_format ('LP text', 'common LP', 'fixed MPS', 'free MPS') and format_guessed
    say what was read. A file that cannot be read raises ReadError with the
    reader's message; warnings of the reader become Python warnings."""
    if format not in _FORMATS:
        raise ValueError(f"unknown format {format!r}: use None, 'lp', 'mps', 'free-mps' "
                         "or 'common-lp'")
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] == b"\x1f\x8b":
        try:
            data = _gzip.decompress(data)
        except (OSError, EOFError) as e:
            raise ReadError(f"{_os.fspath(path)}: corrupt compressed data ({e})") from None
    model = Model()
    report = model._read_into(data, _FORMATS[format])
    if not report["ok"]:
        error = ReadError(f"{_os.fspath(path)}: {report['message']} ({report['format']}, "
                          f"line {report['line']})" if report["line"] else
                          f"{_os.fspath(path)}: {report['message']} ({report['format']})")
        error.status, error.format, error.line = report["status"], report["format"], report["line"]
        raise error
    model.source_format = report["format"]
    model.format_guessed = report["guessed"]
    return model


from ._linprog import linprog  # noqa: E402
