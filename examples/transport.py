#!/usr/bin/python3
"""A transportation problem built from scipy.sparse, solved, written as MPS
and read back: the Python package end to end.

    PYTHONPATH=build/python /usr/bin/python3 examples/transport.py

Three plants ship to four markets at the least cost; supplies and demands
must be met. Indices count from 0 (constraint 0 is the first plant's)."""

import os
import tempfile

import numpy as np
import scipy.sparse

import tabmodel

supply = np.array([350.0, 600.0, 400.0])
demand = np.array([300.0, 300.0, 300.0, 350.0])
cost = np.array([[2.5, 1.7, 1.8, 2.2],
                 [2.5, 1.8, 1.4, 2.0],
                 [1.9, 2.1, 2.3, 1.6]])
plants, markets = cost.shape

# Column p * markets + m ships from plant p to market m.
rows = np.concatenate([np.repeat(np.arange(plants), markets),
                       plants + np.tile(np.arange(markets), plants)])
cols = np.concatenate([np.arange(plants * markets)] * 2)
A = scipy.sparse.coo_matrix((np.ones(rows.size), (rows, cols)),
                            shape=(plants + markets, plants * markets))

model = tabmodel.Model(rows=plants + markets, columns=plants * markets)
model.name = "transport"
model.set_objective(cost.ravel())
model.set_matrix(A)
model.set_rows(["<="] * plants + [">="] * markets, np.concatenate([supply, demand]))
model.set_row_names([f"plant{p}" for p in range(plants)] + [f"market{m}" for m in range(markets)])
model.set_column_names([f"x{p}{m}" for p in range(plants) for m in range(markets)])

result = model.solve()
print(result.status.name, result.objective)
for (p, m), amount in zip(np.ndindex(plants, markets), result.x):
    if amount > 0:
        print(f"  plant {p} -> market {m}: {amount:g}")
print("market prices:", result.duals[plants:])

with tempfile.TemporaryDirectory() as folder:
    path = os.path.join(folder, "transport.mps")
    model.write_mps(path)
    again = tabmodel.read(path)  # the format is found from the content
    print(again.source_format, again.solve().objective)
