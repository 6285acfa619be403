#!/usr/bin/env bash
# The shared MIPLIB models solved by the best-bound search without and with
# the root cut rounds, and by cbc, back to back per model: the root bound
# before and after the cuts, the cuts kept per family, the nodes and seconds
# of each of our runs, cbc's seconds, and the geometric mean of our time
# (with the cuts, as tabsolve runs by default) over cbc's on the models that
# both prove within LIMIT seconds.
#
# Usage: bench/miplib_cuts_table.sh [TABSOLVE] [MODEL_DIR]
#   LIMIT=60 (default)  MODELS="p0033 vpm1" (default: every model of optima.tsv)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tabsolve=${1:-$here/../build/bin/tabsolve}
dir=${2:-$here/../../shared/data/miplib3}
limit=${LIMIT:-60}
[ -x "$tabsolve" ] || { echo "no program at $tabsolve" >&2; exit 1; }
[ -f "$dir/optima.tsv" ] || { echo "no optima.tsv in $dir" >&2; exit 1; }
command -v cbc > /dev/null || { echo "cbc is not installed" >&2; exit 1; }
work=$(mktemp -d /tmp/miplib_cuts.XXXXXX)
trap 'rm -rf "$work"' EXIT
models=${MODELS:-$(awk 'NR > 1 {print $1}' "$dir/optima.tsv")}

seconds_since() { awk -v a="$1" -v b="$(date +%s%N)" 'BEGIN{printf "%.2f", (b - a) / 1e9}'; }

# proved(0/1) nodes seconds before after covers cliques rounding gomory flow implied
run_ours() {  # cuts-option file optimum
  local start status seconds
  start=$(date +%s%N)
  set +e
  "$tabsolve" "$1" --verbose --time-limit "$limit" "$2" > "$work/out.txt" 2> "$work/err.txt"
  status=$?
  set -e
  seconds=$(seconds_since "$start")
  awk -v st="$status" -v s="$seconds" -v opt="$3" '
    /^Value of objective function:/ { obj = $5 }
    /^cuts:/ { before = $6; after = $8; sub(",", "", after)
               for (i = 9; i <= NF; i++) if ($i ~ /^[0-9]+$/) kept[++k] = $i }
    / nodes, depth / { for (i = 1; i <= NF; i++) if ($(i + 1) ~ /^nodes/) nodes = $i }
    END {
      d = obj - opt; if (d < 0) d = -d; m = opt < 0 ? -opt : opt; if (m < 1) m = 1
      proved = (st == 0 && obj != "" && d / m < 1e-6) ? 1 : 0
      printf "%d %s %s %s %s", proved, nodes == "" ? "-" : nodes, s,
        before == "" ? "-" : before, after == "" ? "-" : after
      for (i = 1; i <= 6; i++) printf " %s", kept[i] == "" ? "-" : kept[i]
      printf "\n"
    }' "$work/out.txt" "$work/err.txt"
}

# proved(0/1) seconds
run_cbc() {  # file
  local start seconds
  start=$(date +%s%N)
  timeout $((${limit%.*} + 10)) cbc "$1" sec "$limit" solve > "$work/cbc.txt" 2>&1 || true
  seconds=$(seconds_since "$start")
  if grep -q "^Result - Optimal solution found" "$work/cbc.txt"; then echo "1 $seconds"; else echo "0 $seconds"; fi
}

printf "%-9s %13s %13s %5s %5s %5s %5s %5s %5s %8s %7s %8s %7s %7s %6s\n" model root_bound with_cuts \
  cover cliq mir gmi flow impl nodes0 secs0 nodes secs cbc_s ratio
log_sum=0
log_sum0=0
count=0
for name in $models; do
  file="$dir/$name.mps"
  optimum=$(awk -v n="$name" '$1 == n {print $5}' "$dir/optima.tsv")
  read -r p0 n0 s0 _ _ _ _ _ _ _ _ < <(run_ours --no-cuts "$file" "$optimum")
  read -r p1 n1 s1 before after c1 c2 c3 c4 c5 c6 < <(run_ours --cuts "$file" "$optimum")
  read -r pc sc < <(run_cbc "$file")
  [ "$p0" = 1 ] || s0="${s0}*"
  ratio=-
  if [ "$p1" = 1 ] && [ "$pc" = 1 ]; then
    ratio=$(awk -v a="$s1" -v b="$sc" 'BEGIN{a = a < 0.01 ? 0.01 : a; b = b < 0.01 ? 0.01 : b;
      printf "%.2f", a / b}')
    log_sum=$(awk -v t="$log_sum" -v r="$ratio" 'BEGIN{print t + log(r)}')
    count=$((count + 1))
  fi
  [ "$p1" = 1 ] || s1="${s1}*"
  [ "$pc" = 1 ] || sc="${sc}*"
  printf "%-9s %13s %13s %5s %5s %5s %5s %5s %5s %8s %7s %8s %7s %7s %6s\n" "$name" "$before" \
    "$after" "$c1" "$c2" "$c3" "$c4" "$c5" "$c6" "$n0" "$s0" "$n1" "$s1" "$sc" "$ratio"
done
if [ "$count" -gt 0 ]; then
  awk -v t="$log_sum" -v c="$count" 'BEGIN{printf "geometric mean of ours (with cuts) over cbc on %d models both prove: %.2f\n", c, exp(t / c)}'
fi
echo "* not proven within $limit s (times below 0.01 s count as 0.01 s in the ratio)"
