#!/bin/bash
# Whole processes (read + solve) over the shared Netlib LPs, back to back per
# model: ours with --method dual, ours with the specified method, and the
# two peer solvers (glpsol, clp's dual simplex) where installed. One line per
# model with seconds and iterations, whether ours reached the known optimum
# (1e-6 relative; forplan, as the fixed-column reader reads it, is
# infeasible), and the totals.
#
# Usage: bench/lp_methods_netlib.sh [BUILD_DIR] [TIMEOUT_SECONDS] [EXTRA TABSOLVE OPTIONS...]
# (defaults: build, 300). Models: $NETLIB_DIR (default ../shared/data/netlib),
# or a list in $MODELS.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
limit=${2:-300}
shift 2 2>/dev/null || shift $#
extra=("$@")
data=${NETLIB_DIR:-$here/../shared/data/netlib}
tabsolve=$build/bin/tabsolve
[ -x "$tabsolve" ] || { echo "no $tabsolve: build first" >&2; exit 1; }
[ -f "$data/optima.tsv" ] || { echo "no models in $data" >&2; exit 1; }
have() { command -v "$1" > /dev/null; }

# Seconds of one command (wall clock, to the millisecond); its output in $out.
run() {
  local start stop
  start=$(date +%s%N)
  out=$(timeout "$limit" "$@" 2>&1)
  stop=$(date +%s%N)
  secs=$(awk -v a="$start" -v b="$stop" 'BEGIN{printf "%.3f", (b - a) / 1e9}')
}

ours() {  # method -> secs iterations verdict
  run "$tabsolve" --verbose --method "$1" "${extra[@]}" "$data/$model.mps"
  local its value
  its=$(sed -n 's/.*s: \([0-9]*\) iterations.*/\1/p' <<< "$out")
  value=$(sed -n 's/^Value of objective function: *\([-+0-9.eE]*\).*/\1/p' <<< "$out")
  if grep -q "infeasible" <<< "$out" && [ "$model" = forplan ]; then
    verdict=ok
  elif [ -n "$value" ]; then
    verdict=$(awk -v v="$value" -v o="$optimum" 'BEGIN{d = v - o; if (d < 0) d = -d;
      m = o < 0 ? -o : o; if (m < 1) m = 1; print (d <= 1e-6 * m ? "ok" : "WRONG")}')
  else
    verdict=FAIL
  fi
  echo "$secs ${its:--} $verdict"
}

printf "%-10s %5s %6s | %9s %8s %-5s | %9s %8s %-5s | %8s %7s | %8s %7s\n" model rows cols \
  dual_s dual_it ok spec_s spec_it ok glpsol_s glp_it clp_s clp_it
total_dual=0 total_spec=0 total_glp=0 total_clp=0
while IFS=$'\t' read -r model rows cols _ optimum; do
  [ "$model" = model ] && continue
  if [ -n "${MODELS:-}" ] && ! grep -qw "$model" <<< "$MODELS"; then continue; fi
  read -r ds di dv <<< "$(ours dual)"
  read -r ss si sv <<< "$(ours specified)"
  gs=- gi=- cs=- ci=-
  if have glpsol; then
    run glpsol --mps "$data/$model.mps"
    gs=$secs
    gi=$(grep -E '^[ *] *[0-9]+:' <<< "$out" | tail -1 | sed 's/^[ *]*\([0-9]*\):.*/\1/')
  fi
  if have clp; then
    run clp "$data/$model.mps" -dualsimplex
    cs=$secs
    ci=$(sed -n 's/.* - \([0-9]*\) iterations.*/\1/p' <<< "$out" | tail -1)
  fi
  printf "%-10s %5s %6s | %9s %8s %-5s | %9s %8s %-5s | %8s %7s | %8s %7s\n" "$model" "$rows" \
    "$cols" "$ds" "$di" "$dv" "$ss" "$si" "$sv" "$gs" "${gi:--}" "$cs" "${ci:--}"
  total_dual=$(awk -v a="$total_dual" -v b="$ds" 'BEGIN{print a + b}')
  total_spec=$(awk -v a="$total_spec" -v b="$ss" 'BEGIN{print a + b}')
  [ "$gs" != - ] && total_glp=$(awk -v a="$total_glp" -v b="$gs" 'BEGIN{print a + b}')
  [ "$cs" != - ] && total_clp=$(awk -v a="$total_clp" -v b="$cs" 'BEGIN{print a + b}')
done < "$data/optima.tsv"
printf "total seconds: dual %.2f  specified %.2f  glpsol %.2f  clp %.2f (timeouts count %s s)\n" \
  "$total_dual" "$total_spec" "$total_glp" "$total_clp" "$limit"
