NAME          LOWER
rows
