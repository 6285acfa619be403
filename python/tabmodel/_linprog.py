"""tabmodel.linprog: scipy.optimize.linprog's signature and result, solved
by the tabmodel library."""

import warnings as _warnings

import numpy as _np


class OptimizeResult(dict):
    """The result of linprog, as scipy.optimize.linprog gives it: a dict
    whose keys are also attributes (x, fun, slack, con, success, status,
    message, nit, ineqlin, eqlin, lower, upper)."""

    def __getattr__(self, name):
        try:
            return self[name]
        except KeyError:
            raise AttributeError(name) from None

    __setattr__ = dict.__setitem__
    __delattr__ = dict.__delitem__

    def __repr__(self):
        return "\n".join(f"{k:>8}: {v!r}" for k, v in self.items())


_MESSAGES = {
    0: "Optimization terminated successfully.",
    1: "A time or node limit was reached.",
    2: "The problem is infeasible.",
    3: "The problem is unbounded.",
    4: "Numerical difficulties encountered.",
}


def _matrix(A, n, what):
    import scipy.sparse
    if A is None:
        return scipy.sparse.csr_matrix((0, n))
    if scipy.sparse.issparse(A):
        M = scipy.sparse.csr_matrix(A, dtype=float)
    else:
        M = scipy.sparse.csr_matrix(_np.atleast_2d(_np.asarray(A, dtype=float)))
    if M.shape[1] != n:
        raise ValueError(f"{what} must have {n} columns, not {M.shape[1]}")
    return M


def _vector(b, m, what):
    if b is None:
        if m:
            raise ValueError(f"{what} is missing")
        return _np.zeros(0)
    v = _np.atleast_1d(_np.asarray(b, dtype=float)).ravel()
    if v.shape != (m,):
        raise ValueError(f"{what} needs {m} values, got {v.shape[0]}")
    return v


def _bounds(bounds, n):
    """Lower and upper bounds, one per variable, from linprog's forms: one
    (min, max) pair for all, or one pair each; None is no bound."""
    if bounds is None:
        return _np.zeros(n), _np.full(n, _np.inf)
    b = _np.array(bounds, dtype=float)  # None becomes nan
    if b.shape in ((2,), (1, 2)):
        b = _np.tile(b.reshape(1, 2), (n, 1))
    if b.shape != (n, 2):
        raise ValueError(f"bounds needs one (min, max) pair or {n} of them")
    lower = _np.where(_np.isnan(b[:, 0]), -_np.inf, b[:, 0])
    upper = _np.where(_np.isnan(b[:, 1]), _np.inf, b[:, 1])
    return lower, upper


def linprog(c, A_ub=None, b_ub=None, A_eq=None, b_eq=None, bounds=(0, None), method=None,
            callback=None, options=None, x0=None, integrality=None):
    """Minimises c @ x subject to A_ub @ x <= b_ub, A_eq @ x == b_eq and the
    bounds, with the signature and result of scipy.optimize.linprog, so
    code written for it runs here by changing the import.

    bounds: one (min, max) pair for every variable or a sequence of pairs,
    None for no bound. integrality: per variable, 0 continuous or 1 integer
    (2 and 3, semi-continuous kinds, are refused). method, callback and x0
    are accepted and ignored; options may hold time_limit (seconds) and
    node_limit, and other keys are ignored with a warning.

    Returns an OptimizeResult with x, fun, slack, con, success, status
    (0 optimal, 1 a limit was reached, 2 infeasible, 3 unbounded, 4
    numerical difficulties), message, nit, and the marginals of an LP:
    ineqlin and eqlin (each with residual and marginals: the change of fun
    per unit increase of b_ub and b_eq), lower and upper (the change per
    unit increase of each finite bound).
    """
    from . import Model, Status

    options = dict(options or {})
    time_limit = options.pop("time_limit", None)
    node_limit = options.pop("node_limit", None)
    if options:
        _warnings.warn(f"linprog options ignored: {', '.join(sorted(options))}", RuntimeWarning,
                       stacklevel=2)

    c = _np.atleast_1d(_np.asarray(c, dtype=float)).ravel()
    n = c.shape[0]
    Aub, Aeq = _matrix(A_ub, n, "A_ub"), _matrix(A_eq, n, "A_eq")
    bub, beq = _vector(b_ub, Aub.shape[0], "b_ub"), _vector(b_eq, Aeq.shape[0], "b_eq")
    lower, upper = _bounds(bounds, n)
    if _np.any(lower > upper):
        return _result(None, 2, n, Aub, Aeq, bub, beq, 0)
    integer = _np.zeros(n, dtype=bool)
    if integrality is not None:
        kinds = _np.broadcast_to(_np.asarray(integrality), (n,))
        if _np.any((kinds != 0) & (kinds != 1)):
            raise ValueError("integrality: only 0 (continuous) and 1 (integer) are supported")
        integer = kinds == 1

    # The library's columns keep a finite lower bound. A variable bounded
    # only above becomes -y (y >= -upper); a free one p - q (p, q >= 0).
    import scipy.sparse
    mirrored = _np.isinf(lower) & _np.isfinite(upper)
    free = _np.isinf(lower) & _np.isinf(upper)
    sign = _np.where(mirrored, -1.0, 1.0)
    low = _np.where(mirrored, -upper, _np.where(free, 0.0, lower))
    up = _np.where(mirrored, _np.inf, upper)
    extra = _np.flatnonzero(free)
    S = scipy.sparse.hstack([scipy.sparse.diags(sign), scipy.sparse.csr_matrix(
        (-_np.ones(len(extra)), (extra, _np.arange(len(extra)))), shape=(n, len(extra)))]).tocsc()
    # x = S @ z for the library's columns z.
    A = scipy.sparse.vstack([Aub, Aeq]).tocsr() @ S
    m_ub, m_eq = Aub.shape[0], Aeq.shape[0]
    model = Model(m_ub + m_eq, S.shape[1])
    model.set_objective(S.T @ c)
    model.set_matrix(A)
    model.set_rows(["<="] * m_ub + ["=="] * m_eq, _np.concatenate([bub, beq]))
    model.set_bounds(_np.concatenate([low, _np.zeros(len(extra))]),
                     _np.concatenate([up, _np.full(len(extra), _np.inf)]))
    model.set_integer(_np.concatenate([integer, integer[extra]]))
    solved = model.solve(time_limit=time_limit, node_limit=node_limit)
    status = {Status.OPTIMAL: 0, Status.INFEASIBLE: 2, Status.UNBOUNDED: 3,
              Status.LIMIT_FEASIBLE: 1, Status.LIMIT_NONE: 1}.get(solved.status, 4)
    x = None if solved.x is None else S @ solved.x
    result = _result(x, status, n, Aub, Aeq, bub, beq, solved.iterations)
    if x is not None:
        result.fun = float(c @ x)
    if status == 0 and not integer.any():
        _marginals(result, solved, scipy.sparse.vstack([Aub, Aeq]).tocsr(), c, lower, upper,
                   m_ub)
    return result


def _result(x, status, n, Aub, Aeq, bub, beq, nit):
    result = OptimizeResult(x=x, fun=None, slack=None, con=None, success=status == 0,
                            status=status, message=_MESSAGES[status], nit=nit)
    if x is not None:
        result.slack = bub - Aub @ x
        result.con = beq - Aeq @ x
    return result


def _marginals(result, solved, A, c, lower, upper, m_ub):
    """The LP's sensitivities in scipy's sense: the change of fun per unit
    increase of each right-hand side and each finite bound."""
    y = solved.duals  # the change of the objective per unit increase of each rhs
    result.ineqlin = OptimizeResult(residual=result.slack, marginals=y[:m_ub])
    result.eqlin = OptimizeResult(residual=result.con, marginals=y[m_ub:])
    # Reduced costs of the variables: c - A^T y, each at the bound it sits on.
    d = c - A.T @ y
    x = result.x
    at_lower = _np.isfinite(lower) & _np.isclose(x, lower, atol=1e-9)
    at_upper = _np.isfinite(upper) & _np.isclose(x, upper, atol=1e-9) & ~at_lower
    result.lower = OptimizeResult(residual=x - lower, marginals=_np.where(at_lower, d, 0.0))
    result.upper = OptimizeResult(residual=upper - x, marginals=_np.where(at_upper, d, 0.0))
