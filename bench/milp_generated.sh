#!/usr/bin/env bash
# Solves the random MILPs of gen_milp.py with both searches of tabsolve and,
# where cbc is installed, with cbc as a yardstick: per model the status,
# objective and seconds of each (reading included), and whether the
# best-bound search's objective agrees with cbc's. Each solve is limited to
# LIMIT seconds.
#
# Usage: bench/milp_generated.sh [TABSOLVE] [WORK_DIR]
#   SEEDS=1,2,3 (default 1,2)  LIMIT=60 (default)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tabsolve=${1:-$here/../build/bin/tabsolve}
quorvel=$(dirname "$tabsolve")/quorvel
work=${2:-$(mktemp -d /tmp/milp_generated.XXXXXX)}
limit=${LIMIT:-60}
[ -x "$tabsolve" ] || { echo "no program at $tabsolve" >&2; exit 1; }
python3 "$here/gen_milp.py" "$work" "${SEEDS:-1,2}"
have_cbc=false
command -v cbc > /dev/null && have_cbc=true

seconds_since() { awk -v a="$1" -v b="$(date +%s%N)" 'BEGIN{printf "%.2f", (b - a) / 1e9}'; }

# status objective seconds of one tabsolve run
run_tabsolve() {  # search file
  local start status objective
  start=$(date +%s%N)
  set +e
  "$tabsolve" --quiet --search "$1" --time-limit "$limit" "$2" > "$work/out.txt"
  status=$?
  set -e
  objective=$(awk '/^Value of objective function:/{print $5}' "$work/out.txt")
  echo "$status ${objective:--} $(seconds_since "$start")"
}

# objective seconds of one cbc run (objective '-' when it did not finish)
run_cbc() {  # file.mps
  local start objective
  start=$(date +%s%N)
  timeout $((${limit%.*} + 5)) cbc "$1" solve > "$work/cbc.txt" 2>&1 || true
  objective=$(awk '/^Objective value:/{print $3}' "$work/cbc.txt")
  if ! grep -q "^Result - Optimal solution found" "$work/cbc.txt"; then objective=-; fi
  echo "${objective:--} $(seconds_since "$start")"
}

printf "%-14s %4s %14s %8s %4s %14s %8s %14s %8s %s\n" model bb_st bb_obj bb_s df_st df_obj df_s \
  cbc_obj cbc_s agree
for lp in "$work"/*.lp; do
  name=$(basename "$lp" .lp)
  read -r bst bobj bs < <(run_tabsolve best-bound "$lp")
  read -r dst dobj ds < <(run_tabsolve depth-first "$lp")
  cobj=- cs=- agree=-
  if $have_cbc; then
    "$quorvel" < "$lp" > "$work/$name.mps" 2> /dev/null
    read -r cobj cs < <(run_cbc "$work/$name.mps")
    # MPS has no sense: a maximised model is written with its objective negated.
    if grep -q '^max:' "$lp" && [ "$cobj" != - ]; then cobj=$(awk -v b="$cobj" 'BEGIN{print -b}'); fi
    if [ "$cobj" != - ] && [ "$bobj" != - ]; then
      agree=$(awk -v a="$bobj" -v b="$cobj" 'BEGIN{d = a - b; if (d < 0) d = -d;
        m = b < 0 ? -b : b; if (m < 1) m = 1; print (d / m < 1e-6 ? "yes" : "NO")}')
    fi
  fi
  printf "%-14s %4s %14s %8s %4s %14s %8s %14s %8s %s\n" "$name" "$bst" "$bobj" "$bs" "$dst" \
    "$dobj" "$ds" "$cobj" "$cs" "$agree"
done
echo "models in $work (remove when done)"
