#!/usr/bin/env bash
# Times quorvel on a synthetic model in LP text of about 200,000 rows,
# 200,000 columns and 1,000,000 nonzeros, and on a tenth of it, and prints
# seconds, megabytes of LP text per second, peak memory, the ratio of the
# two times (about 10 means linear) and the size of the MPS written per
# byte of LP text read. With glpsol installed, it is timed as a peer on the
# same models written in its own LP dialect (glpsol --lp IN --check --wmps OUT).
#
# Usage: bench/time_quorvel.sh [QUORVEL] [WORK_DIR]
#   QUORVEL   the program (default: build/bin/quorvel beside this folder)
#   WORK_DIR  where the generated models go (default: a fresh folder in /tmp)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
quorvel=${1:-$here/../build/bin/quorvel}
work=${2:-$(mktemp -d /tmp/quorvel_bench.XXXXXX)}
runs=${RUNS:-5}
mkdir -p "$work"
[ -x "$quorvel" ] || { echo "no program at $quorvel" >&2; exit 1; }

generate() {  # name rows columns nonzeros
  [ -s "$work/$1.lp" ] ||
    python3 "$here/gen_lp.py" "$2" "$3" "$4" "$work/$1.lp" --peer "$work/$1.peer.lp"
}
generate small 20000 20000 100000
generate large 200000 200000 1000000

. "$here/timing.sh"

for size in small large; do
  read -r s kb < <(measure "$work/$size.lp" "$work/$size.mps" "$quorvel")
  report "quorvel $size" "$work/$size.lp" "$s" "$kb"
  awk -v o="$(stat -c %s "$work/$size.mps")" -v i="$(stat -c %s "$work/$size.lp")" \
    'BEGIN{printf "  MPS written per byte of LP text: %.2f\n", o / i}'
  eval "quorvel_$size=$s"
done
awk -v a="$quorvel_large" -v b="$quorvel_small" 'BEGIN{printf "ratio large/small: %.1f\n", (b > 0 ? a / b : 0)}'

if command -v glpsol > /dev/null; then
  for size in small large; do
    read -r s kb < <(measure /dev/null /dev/null glpsol --lp "$work/$size.peer.lp" --check \
      --wmps "$work/$size.glpsol.mps")
    report "glpsol $size" "$work/$size.peer.lp" "$s" "$kb"
  done
fi
echo "models in $work (remove when done)"
