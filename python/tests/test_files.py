"""Files: each format read, found from the content or named, gzip, the
writers read back, notes of lossy writes as warnings, and read errors."""

import gzip
import warnings

import numpy as np
import pytest

import tabmodel
from conftest import TINY_COMMON, TINY_FIXED, TINY_FREE, TINY_LP


@pytest.mark.parametrize("text, named, found", [
    (TINY_LP, "lp", "LP text"),
    (TINY_FIXED, "mps", "fixed MPS"),
    (TINY_FREE, "free-mps", "free MPS"),
    (TINY_COMMON, "common-lp", "common LP"),
])
@pytest.mark.parametrize("compressed", [False, True])
def test_each_format_reads_found_from_the_content_and_named(tmp_path, text, named, found,
                                                            compressed):
    path = tmp_path / ("model.gz" if compressed else "model")
    path.write_bytes(gzip.compress(text.encode()) if compressed else text.encode())
    for format in (None, named):
        m = tabmodel.read(path, format=format)
        assert m.source_format == found
        assert m.format_guessed == (format is None)
        assert (m.num_rows, m.num_columns) == (2, 2)
        result = m.solve()
        assert result.status == tabmodel.Status.OPTIMAL
        assert result.objective == pytest.approx(1.0)


def test_written_files_read_back_to_the_same_model(tmp_path):
    m = tabmodel.Model(2, 3)
    m.set_objective([1, -2, 3])
    m.set_matrix(np.array([[1.5, 0, 2], [0, -1, 4]]))
    m.set_rows([">=", "<="], [1, 7])
    m.set_bounds([0, 0, 1], [4, np.inf, 9])
    m.set_integer([False, True, False])
    m.set_row_names(["r1", "r2"])
    m.set_column_names(["a", "b", "c"])
    writers = [("lp", m.write_lp, "LP text"), ("mps", m.write_mps, "fixed MPS"),
               ("free-mps", m.write_free_mps, "free MPS"),
               ("common-lp", m.write_common_lp, "common LP")]
    for name, write, found in writers:
        path = tmp_path / f"model.{name}"
        write(path)
        back = tabmodel.read(path)
        assert back.source_format == found
        np.testing.assert_array_equal(back.matrix().toarray(), m.matrix().toarray())
        for attribute in ["objective", "rhs", "row_kinds", "lower", "upper", "integer"]:
            np.testing.assert_array_equal(getattr(back, attribute), getattr(m, attribute))
        assert back.column_names == m.column_names


def test_notes_of_a_lossy_write_are_warnings(tmp_path):
    m = tabmodel.Model(1, 1)
    m.set_matrix(np.array([[1.0]]))
    m.set_rows("<=", [5], ranges=[2])
    with pytest.warns(tabmodel.NoteWarning, match="^note: LP text holds one relation per row"):
        m.write_lp(tmp_path / "ranged.lp")
    m.set_column_names(["a_name_of_twelve"])
    with pytest.warns(tabmodel.NoteWarning, match="^note: "):
        m.write_mps(tmp_path / "long.mps")
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(tabmodel.NoteWarning):
            m.write_mps(tmp_path / "long.mps")


@pytest.mark.parametrize("text, format, message", [
    ("min: x + ;", None, r"PARSING ERROR: parse error on line 1, quiting \(LP text, line 1\)"),
    ("NAME T\nROWS\n N  COST\nCOLUMNS\n    X         NOROW        1\nENDATA\n", "mps",
     r"Unknown row name \(NOROW\) on line 5 \(fixed MPS, line 5\)"),
    ("Maximize\n x\nSubject To\n c: x <= [ 1 ]\nEnd\n", None,
     r"Quadratic terms are not supported.* \(common LP, line 4\)"),
])
def test_a_read_error_raises_and_the_next_read_and_solve_work(tmp_path, text, format, message):
    bad = tmp_path / "bad"
    bad.write_text(text)
    with pytest.raises(tabmodel.ReadError, match=message) as caught:
        tabmodel.read(bad, format=format)
    assert caught.value.status == 1
    good = tmp_path / "good.lp"
    good.write_text(TINY_LP)
    assert tabmodel.read(good).solve().objective == pytest.approx(1.0)


def test_read_refuses_unknown_formats_and_missing_files(tmp_path):
    with pytest.raises(ValueError, match="unknown format"):
        tabmodel.read(tmp_path / "x", format="xml")
    with pytest.raises(FileNotFoundError):
        tabmodel.read(tmp_path / "missing.lp")
    corrupt = tmp_path / "corrupt.gz"
    corrupt.write_bytes(b"\x1f\x8b" + b"garbage")
    with pytest.raises(tabmodel.ReadError, match="corrupt compressed data"):
        tabmodel.read(corrupt)
