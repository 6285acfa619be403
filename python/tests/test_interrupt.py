"""Ctrl-C during a long solve raises KeyboardInterrupt and the interpreter
goes on reading and solving; library errors never end the interpreter."""

import os
import signal
import subprocess
import sys
import textwrap
import time

import pytest

# A market-split model (equalities over binaries with no solution): depth-first
# branch and bound runs for a very long time on it.
CHILD = textwrap.dedent("""
    import sys, time
    import numpy as np
    import tabmodel
    rng = np.random.default_rng(1)
    A = rng.integers(0, 100, (4, 36))
    m = tabmodel.Model(4, 36)
    m.set_matrix(A)
    m.set_rows("==", A.sum(axis=1) // 2)
    m.set_bounds(np.zeros(36), np.ones(36))
    m.set_integer(np.ones(36, dtype=bool))
    print("solving", flush=True)
    started = time.monotonic()
    try:
        m.solve()
        print("finished", flush=True)
    except KeyboardInterrupt:
        print(f"interrupted after {time.monotonic() - started:.1f} s", flush=True)
    # The model and the library are usable afterwards.
    m.set_integer(np.zeros(36, dtype=bool))
    print(m.solve().status.name, flush=True)
    t = tabmodel.Model(1, 1)
    t.set_objective([1]); t.set_matrix(np.array([[1.0]])); t.set_rows(">=", [2])
    print(t.solve().objective, flush=True)
""")


def test_sigint_during_a_long_solve_raises_keyboard_interrupt():
    child = subprocess.Popen([sys.executable, "-c", CHILD], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True, env=os.environ)
    try:
        assert child.stdout.readline().strip() == "solving"
        time.sleep(1.0)
        child.send_signal(signal.SIGINT)
        out, err = child.communicate(timeout=60)
    finally:
        child.kill()
    lines = out.splitlines()
    assert lines[0].startswith("interrupted after"), (out, err)
    assert lines[1:] == ["OPTIMAL", "2.0"], (out, err)
    assert child.returncode == 0, err


def test_errors_raise_and_the_interpreter_lives_on(tmp_path):
    import numpy as np
    import tabmodel
    m = tabmodel.Model(1, 1)
    for attempt in range(3):  # each error leaves the library ready for the next call
        with pytest.raises(tabmodel.Error, match="Row out of range in set_matrix_sparse"):
            m._set_matrix_csc(np.array([0, 1], dtype=np.int32), np.array([5], dtype=np.int32),
                              np.array([1.0]))
    bad = tmp_path / "bad.mps"
    bad.write_text("NAME T\nROWS\n N  COST\nCOLUMNS\n    X         NOROW        1\n")
    with pytest.raises(tabmodel.ReadError):
        tabmodel.read(bad)
    m.set_objective([1])
    m.set_matrix(np.array([[1.0]]))
    m.set_rows(">=", [3])
    assert m.solve().objective == pytest.approx(3)


def market_split():
    import numpy as np
    import tabmodel
    rng = np.random.default_rng(1)
    A = rng.integers(0, 100, (4, 36))
    m = tabmodel.Model(4, 36)
    m.set_matrix(A)
    m.set_rows("==", A.sum(axis=1) // 2)
    m.set_bounds(np.zeros(36), np.ones(36))
    m.set_integer(np.ones(36, dtype=bool))
    return m


@pytest.mark.filterwarnings("ignore:Warning Value close to epsilon")
def test_a_solve_lets_other_threads_run_and_solves_in_threads_take_turns():
    import threading
    import tabmodel
    from test_solve import knapsack
    ticks = []
    stop = threading.Event()

    def count():
        while not stop.is_set():
            ticks.append(1)
            time.sleep(0.001)

    counter = threading.Thread(target=count)
    counter.start()
    time.sleep(0.05)
    before = len(ticks)
    result = market_split().solve(time_limit=1.0)
    during = len(ticks) - before
    stop.set()
    counter.join()
    assert result.stopped_by == "time"
    assert during > 100  # the counter ran while the solve held no GIL

    expected = knapsack().solve().objective
    results = []
    solvers = [threading.Thread(target=lambda: results.append(
        knapsack().solve(search="best-bound").objective)) for _ in range(4)]
    for t in solvers:
        t.start()
    for t in solvers:
        t.join()
    assert results == pytest.approx([expected] * 4)
