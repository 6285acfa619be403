"""Building models: from numpy arrays, from scipy.sparse in each format,
one row or column at a time, and everything read back as arrays."""

import numpy as np
import pytest
import scipy.sparse

import tabmodel

A = np.array([[1.0, 0.0, 2.0], [0.0, 3.0, 0.0], [4.0, 5.0, 0.0], [0.0, 0.0, 6.0]])


def bulk_model(matrix):
    m = tabmodel.Model(rows=4, columns=3)
    m.set_objective([1, 1, 2])
    m.set_matrix(matrix)
    m.set_rows(["<=", ">=", "==", ">="], [8, 1, 9, 2], ranges=[5, np.inf, 0, 4])
    m.set_bounds([0, -1, 0], [10, 10, np.inf])
    m.set_integer([False, True, False])
    m.maximize = True
    return m


@pytest.mark.parametrize("convert", [
    np.asarray, scipy.sparse.csc_matrix, scipy.sparse.csr_matrix, scipy.sparse.coo_matrix,
    scipy.sparse.lil_matrix, lambda a: scipy.sparse.csc_array(a)])
def test_bulk_setters_and_getters_agree_for_every_matrix_form(convert):
    m = bulk_model(convert(A))
    assert (m.num_rows, m.num_columns) == (4, 3)
    np.testing.assert_array_equal(m.matrix().toarray(), A)
    np.testing.assert_array_equal(m.objective, [1, 1, 2])
    np.testing.assert_array_equal(m.row_kinds, [tabmodel.LE, tabmodel.GE, tabmodel.EQ, tabmodel.GE])
    np.testing.assert_array_equal(m.rhs, [8, 1, 9, 2])
    np.testing.assert_array_equal(m.ranges, [5, np.inf, 0, 4])
    np.testing.assert_array_equal(m.row_lower, [3, 1, 9, 2])
    np.testing.assert_array_equal(m.row_upper, [8, np.inf, 9, 6])
    np.testing.assert_array_equal(m.lower, [0, -1, 0])
    np.testing.assert_array_equal(m.upper, [10, 10, np.inf])
    np.testing.assert_array_equal(m.integer, [False, True, False])
    np.testing.assert_array_equal(m.get_row(2), A[2])
    np.testing.assert_array_equal(m.get_column(1), A[:, 1])
    assert m.coefficient(2, 1) == 5 and m.maximize


def test_coo_duplicates_are_added_up_and_explicit_zeros_dropped():
    coo = scipy.sparse.coo_matrix(([1.0, 2.0, 0.0], ([0, 0, 1], [1, 1, 0])), shape=(2, 2))
    m = tabmodel.Model(2, 2)
    m.set_matrix(coo)
    np.testing.assert_array_equal(m.matrix().toarray(), [[0, 3], [0, 0]])
    assert m.matrix().nnz == 1


def test_row_and_column_at_a_time_build_the_same_model_as_the_bulk_setters():
    m = tabmodel.Model(0, 3)
    m.set_objective([1, 1, 2])
    for row, kind, rhs, rng in zip(A, ["<=", ">=", "==", ">="], [8, 1, 9, 2], [5, None, None, 4]):
        m.add_row(row, kind, rhs, range=rng)
    m.set_bounds([0, -1, 0], [10, 10, np.inf])
    m.set_integer([False, True, False])
    m.maximize = True
    bulk = bulk_model(A)
    for attribute in ["objective", "rhs", "ranges", "row_kinds", "lower", "upper", "integer"]:
        np.testing.assert_array_equal(getattr(m, attribute), getattr(bulk, attribute), attribute)
    np.testing.assert_array_equal(m.matrix().toarray(), A)
    assert m.solve().objective == pytest.approx(bulk.solve().objective)

    c = tabmodel.Model(4, 0)
    for j in range(3):
        c.add_column((np.flatnonzero(A[:, j]), A[np.flatnonzero(A[:, j]), j]), objective=j,
                     lower=0, upper=5 + j, integer=j == 1, name=f"col{j}")
    np.testing.assert_array_equal(c.matrix().toarray(), A)
    np.testing.assert_array_equal(c.objective, [0, 1, 2])
    np.testing.assert_array_equal(c.upper, [5, 6, 7])
    assert c.column_names == ["col0", "col1", "col2"]


def test_names_and_their_limit():
    m = tabmodel.Model(2, 2)
    assert m.row_names == ["r_1", "r_2"]
    m.set_row_names(["supply", "demand"])
    m.set_column_name(1, "y")
    assert m.row_names == ["supply", "demand"] and m.column_names[1] == "y"
    with pytest.raises(ValueError, match="longer than 24"):
        m.set_row_name(0, "n" * 25)
    with pytest.raises(IndexError, match="constraint 2 is not in 0..1"):
        m.set_row_name(2, "x")


def test_shapes_are_checked_at_the_boundary():
    m = tabmodel.Model(2, 3)
    with pytest.raises(ValueError, match="shape"):
        m.set_matrix(np.ones((3, 2)))
    with pytest.raises(ValueError, match="needs 3 values"):
        m.set_objective([1, 2])
    with pytest.raises(ValueError, match="kind"):
        m.set_rows("<>", [0, 0])
    with pytest.raises(ValueError, match="NaN"):
        m.set_matrix(scipy.sparse.csr_matrix([[np.nan, 0, 0], [0, 0, 0]]))
    with pytest.raises(ValueError, match="NaN"):
        m.set_bounds([0, np.nan, 0], [1, 1, 1])


def test_library_misuse_raises_error_and_the_model_lives_on():
    m = tabmodel.Model(1, 2)
    with pytest.raises(tabmodel.Error, match="Upperbound must be >= lowerbound") as caught:
        m.set_bounds([5, 0], [1, 1])
    assert caught.value.status == -1
    with pytest.raises(tabmodel.Error, match="rows < 0 or columns < 0"):
        tabmodel.Model(-1, 0)
    m.set_bounds([0, 0], [1, 1])
    m.set_objective([-1, -1])
    m.set_matrix(np.array([[1, 1]]))
    m.set_rows("<=", [1.5])
    assert m.solve().objective == pytest.approx(-1.5)


def test_copy_is_independent():
    m = bulk_model(A)
    c = m.copy()
    c.set_objective([0, 0, 0])
    np.testing.assert_array_equal(m.objective, [1, 1, 2])
