#!/usr/bin/env bash
# Times whole processes (read + solve) on random n x n transportation
# problems (bench/gen_transport.py): tabsolve with each LP method, and the
# installed peers glpsol and clp as yardsticks, back to back for each size,
# with the objective each reports.
#
# Usage: bench/time_transport.sh [TABSOLVE] [WORK_DIR]
#   SIZES="250 500 700" (default)  SEED=1  METHODS="dual specified"  LIMIT=600
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tabsolve=${1:-$here/../build/bin/tabsolve}
work=${2:-$(mktemp -d /tmp/transport.XXXXXX)}
mkdir -p "$work"
limit=${LIMIT:-600}
[ -x "$tabsolve" ] || { echo "no program at $tabsolve" >&2; exit 1; }

seconds_since() { awk -v a="$1" -v b="$(date +%s%N)" 'BEGIN{printf "%.2f", (b - a) / 1e9}'; }

# seconds and objective of one command whose objective a pattern finds
timed() {  # awk-program command...
  local pattern=$1 start objective
  shift
  start=$(date +%s%N)
  timeout "$limit" "$@" > "$work/out.txt" 2>&1 || true
  objective=$(awk "$pattern" "$work/out.txt" | head -n 1)
  printf '%8s %14s' "$(seconds_since "$start")" "${objective:--}"
}

printf '%-5s' n
for m in ${METHODS:-dual specified}; do printf ' %23s' "ours ($m)"; done
command -v glpsol > /dev/null && printf ' %23s' glpsol
command -v clp > /dev/null && printf ' %23s' clp
echo
for n in ${SIZES:-250 500 700}; do
  model="$work/trans$n.mps"
  python3 "$here/gen_transport.py" "$n" "${SEED:-1}" > "$model"  # free MPS
  printf '%-5s' "$n"
  for m in ${METHODS:-dual specified}; do
    printf ' '
    timed '/^Value of objective function:/{print $5}' "$tabsolve" --quiet --free-mps --method "$m" "$model"
  done
  if command -v glpsol > /dev/null; then
    printf ' '
    timed '/^\* *[0-9]+: obj =/{v=$5} /OPTIMAL/{print v}' glpsol --freemps "$model"
  fi
  if command -v clp > /dev/null; then
    printf ' '
    timed '/^Optimal objective/{print $3}' clp "$model" -dualsimplex
  fi
  echo
done
