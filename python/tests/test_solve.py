"""Solving: LP and MILP optima of shared models, both searches, limits,
scaling, duals as sensitivities, and the arguments checked."""

import numpy as np
import pytest

import tabmodel
from conftest import known_optima

LP_MODELS = ["afiro", "sc50a", "blend", "share2b"]
MILP_MODELS = ["bell5", "flugpl", "p0033"]


@pytest.mark.parametrize("name", LP_MODELS)
def test_lp_optima_of_shared_models(name):
    path, optimum = known_optima("netlib")[name]
    m = tabmodel.read(path)
    for scale in (False, True):
        result = m.solve(scale=scale)
        assert result.status == tabmodel.Status.OPTIMAL
        assert result.objective == pytest.approx(optimum, rel=1e-6, abs=1e-7)
        assert result.x.shape == (m.num_columns,)
        np.testing.assert_allclose(m.matrix() @ result.x, result.row_activity, atol=1e-6)


@pytest.mark.parametrize("name", MILP_MODELS)
def test_milp_optima_of_shared_models(name):
    table = known_optima("miplib3")
    if name not in table:
        pytest.skip(f"{name} is not among the shared models")
    path, optimum = table[name]
    m = tabmodel.read(path)
    result = m.solve(search="best-bound")
    assert result.status == tabmodel.Status.OPTIMAL
    assert result.objective == pytest.approx(optimum, rel=1e-6)
    assert result.gap == pytest.approx(0, abs=1e-9)
    assert result.nodes >= 1
    x = result.x[m.integer]
    np.testing.assert_allclose(x, np.round(x), atol=1e-6)


def knapsack(n=30, seed=3):
    rng = np.random.default_rng(seed)
    m = tabmodel.Model(1, n)
    m.maximize = True
    weights = rng.integers(10, 60, n)
    m.set_objective(rng.integers(10, 60, n))
    m.set_matrix(weights.reshape(1, n))
    m.set_rows("<=", [weights.sum() / 2 + 0.5])
    m.set_bounds(np.zeros(n), np.ones(n))
    m.set_integer(np.ones(n, dtype=bool))
    return m


def test_both_searches_agree_and_a_node_limit_stops():
    m = knapsack()
    depth = m.solve()
    best = m.solve(search="best-bound")
    assert depth.status == best.status == tabmodel.Status.OPTIMAL
    assert depth.objective == pytest.approx(best.objective)
    assert depth.best_bound is None and best.best_bound == pytest.approx(best.objective)
    limited = knapsack().solve(node_limit=3)
    assert limited.status in (tabmodel.Status.LIMIT_FEASIBLE, tabmodel.Status.LIMIT_NONE)
    assert limited.stopped_by == "nodes"
    assert knapsack().solve(time_limit=0).stopped_by == "time"


@pytest.mark.parametrize("maximize", [False, True])
def test_duals_are_the_change_of_the_objective_per_unit_of_rhs(maximize):
    def solved(rhs):
        m = tabmodel.Model(2, 2)
        m.set_objective([1, 2])
        m.set_matrix(np.array([[1, 1], [1, -1]]))
        m.set_rows([">=", "<="], rhs)
        m.set_bounds([0, 0], [10, 3])
        m.maximize = maximize
        return m.solve()
    base = solved([2, 1])
    for i in range(2):
        rhs = np.array([2.0, 1.0])
        rhs[i] += 0.01
        change = (solved(rhs).objective - base.objective) / 0.01
        assert base.duals[i] == pytest.approx(change, abs=1e-6)


def test_infeasible_and_unbounded():
    m = tabmodel.Model(1, 1)
    m.set_matrix(np.array([[1.0]]))
    m.set_rows(">=", [5])
    m.set_bounds([0], [1])
    result = m.solve()
    assert result.status == tabmodel.Status.INFEASIBLE and result.x is None
    m.set_bounds([0], [np.inf])
    m.set_objective([-1])
    assert m.solve().status == tabmodel.Status.UNBOUNDED


def test_solve_arguments_are_checked():
    m = knapsack(5)
    with pytest.raises(ValueError, match="unknown method"):
        m.solve(method="simplex")
    with pytest.raises(ValueError, match="unknown search"):
        m.solve(search="breadth-first")
    assert m.solve(epsilon=1e-6).status == tabmodel.Status.OPTIMAL


def test_both_methods_reach_the_same_optimum():
    for m in (knapsack(5), knapsack(12)):
        specified = m.solve(method="specified")
        dual = m.solve(method="dual")
        assert specified.status == dual.status == tabmodel.Status.OPTIMAL
        assert dual.objective == pytest.approx(specified.objective, rel=1e-9)
    lp = knapsack(12)
    lp.set_integer(np.zeros(lp.num_columns, dtype=bool))
    specified, dual = lp.solve(method="specified"), lp.solve(method="dual")
    assert dual.objective == pytest.approx(specified.objective, rel=1e-9)
    np.testing.assert_allclose(dual.row_activity, specified.row_activity, atol=1e-7)
