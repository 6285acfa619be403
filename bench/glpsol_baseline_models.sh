#!/usr/bin/env bash
# The peer side of the solve benchmark as one process: glpsol with its
# default options (glpsol --mps FILE) on every Netlib model that
# solver_baseline.tsv lists with status 0, one after the other. Time it
# whole beside `SOLVE_BENCH_SET=baseline SOLVE_BENCH_PEER=0 build/bin/solve_bench`,
# e.g. with /usr/bin/time, back to back.
#
# Usage: bench/glpsol_baseline_models.sh [DATA_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
data=${1:-$here/../../shared/data}
command -v glpsol >/dev/null || { echo "glpsol is not installed" >&2; exit 1; }
out=$(mktemp /tmp/glpsol_models.XXXXXX)
trap 'rm -f "$out"' EXIT
awk -F'\t' '$1 == "netlib" && $3 == "0" { print $2 }' "$data/solver_baseline.tsv" |
  while read -r model; do
    glpsol --mps "$data/netlib/$model.mps" -o "$out" >/dev/null
  done
