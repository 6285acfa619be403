"""tabmodel.linprog against scipy.optimize.linprog on the same cases:
status and objective within 1e-7, and the marginals of the LPs."""

import numpy as np
import pytest
import scipy.optimize
import scipy.sparse

import tabmodel
from conftest import known_optima

CASES = {
    "inequalities and an equality": dict(c=[-1, -2], A_ub=[[1, 1], [1, -1]], b_ub=[4, 1],
                                         A_eq=[[1, 3]], b_eq=[6]),
    "free and upper-bounded variables": dict(c=[1, 2, -1], A_ub=[[-1, -1, 0], [0, 1, 1]],
                                             b_ub=[-1, 4],
                                             bounds=[(None, None), (-3, 5), (None, 2)]),
    "one bound pair for all": dict(c=[-3, -1], A_ub=[[2, 1]], b_ub=[7], bounds=(0, 3)),
    "infeasible": dict(c=[1, 1], A_ub=[[1, 1]], b_ub=[-1]),
    "unbounded": dict(c=[-1, 0], A_ub=[[0, 1]], b_ub=[1]),
    "sparse matrices": dict(c=[1, 1, 1], A_ub=scipy.sparse.csr_matrix([[-1, -2, 0], [0, -1, -3]]),
                            b_ub=[-2, -3], A_eq=scipy.sparse.coo_matrix([[1, 0, 1]]), b_eq=[2]),
    "integer knapsack": dict(c=[-5, -4, -3], A_ub=[[2, 3, 1], [4, 1, 2]], b_ub=[5, 11],
                             bounds=(0, None), integrality=[1, 1, 1]),
    "mixed integer": dict(c=[-1, -1], A_ub=[[2, 2]], b_ub=[3], bounds=[(0, None), (0, 0.4)],
                          integrality=[1, 0]),
}


def compare(case):
    ours = tabmodel.linprog(**case)
    theirs = scipy.optimize.linprog(**case)
    assert ours.status == theirs.status, (ours.message, theirs.message)
    assert ours.success == theirs.success
    if theirs.status == 0:
        assert ours.fun == pytest.approx(theirs.fun, abs=1e-7, rel=1e-9)
        np.testing.assert_allclose(ours.slack, theirs.slack, atol=1e-7)
        np.testing.assert_allclose(ours.con, theirs.con, atol=1e-7)
    return ours, theirs


@pytest.mark.parametrize("name", CASES)
def test_linprog_matches_scipy(name):
    ours, theirs = compare(CASES[name])
    if theirs.status == 0 and "integrality" not in CASES[name]:
        np.testing.assert_allclose(ours.ineqlin.marginals, theirs.ineqlin.marginals, atol=1e-7)
        np.testing.assert_allclose(ours.eqlin.marginals, theirs.eqlin.marginals, atol=1e-7)
        np.testing.assert_allclose(ours.lower.marginals, theirs.lower.marginals, atol=1e-7)
        np.testing.assert_allclose(ours.upper.marginals, theirs.upper.marginals, atol=1e-7)


@pytest.mark.parametrize("name", ["afiro", "sc50a", "blend"])
def test_linprog_matches_scipy_on_shared_models(name):
    path, optimum = known_optima("netlib")[name]
    m = tabmodel.read(path)
    A, kinds, rhs = m.matrix().tocsr(), m.row_kinds, m.rhs
    assert not np.any(np.isfinite(m.ranges[kinds != tabmodel.EQ]))
    sign = np.where(kinds == tabmodel.GE, -1.0, 1.0)
    ub, eq = kinds != tabmodel.EQ, kinds == tabmodel.EQ
    case = dict(c=-m.objective if m.maximize else m.objective,
                A_ub=scipy.sparse.diags(sign[ub]) @ A[ub], b_ub=sign[ub] * rhs[ub],
                A_eq=A[eq], b_eq=rhs[eq], bounds=np.column_stack([m.lower, m.upper]))
    ours, theirs = compare(case)
    assert ours.fun == pytest.approx(optimum, rel=1e-9, abs=1e-7)


def test_ignored_arguments_and_options():
    case = CASES["inequalities and an equality"]
    with pytest.warns(RuntimeWarning, match="ignored: presolve"):
        result = tabmodel.linprog(**case, method="highs", x0=[0, 0],
                                  options={"presolve": False, "time_limit": 10})
    assert result.status == 0
    with pytest.raises(ValueError, match="integrality"):
        tabmodel.linprog([1], integrality=[2])
