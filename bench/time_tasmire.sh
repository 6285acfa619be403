#!/usr/bin/env bash
# Times tasmire on a synthetic fixed-column MPS model of about 200,000 rows,
# 200,000 columns and 1,000,000 nonzeros, and on a tenth of it, and prints
# seconds, megabytes of MPS input per second, peak memory and the ratio of
# the two times (about 10 means linear). With glpsol installed, it is timed
# on the same files as a peer.
#
# Usage: bench/time_tasmire.sh [TASMIRE] [WORK_DIR]
#   TASMIRE   the program (default: build/bin/tasmire beside this folder)
#   WORK_DIR  where the generated models go (default: a fresh folder in /tmp)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tasmire=${1:-$here/../build/bin/tasmire}
work=${2:-$(mktemp -d /tmp/tasmire_bench.XXXXXX)}
runs=${RUNS:-5}
mkdir -p "$work"
[ -x "$tasmire" ] || { echo "no program at $tasmire" >&2; exit 1; }

generate() {  # name rows columns nonzeros
  [ -s "$work/$1.mps" ] || python3 "$here/gen_mps.py" "$2" "$3" "$4" "$work/$1.mps"
}
generate small 20000 20000 100000
generate large 200000 200000 1000000

. "$here/timing.sh"

for size in small large; do
  read -r s kb < <(measure "$work/$size.mps" /dev/null "$tasmire")
  report "tasmire $size" "$work/$size.mps" "$s" "$kb"
  eval "tasmire_$size=$s"
done
awk -v a="$tasmire_large" -v b="$tasmire_small" 'BEGIN{printf "ratio large/small: %.1f\n", (b > 0 ? a / b : 0)}'

if command -v glpsol > /dev/null; then
  for size in small large; do
    read -r s kb < <(measure "$work/$size.mps" /dev/null glpsol --mps "$work/$size.mps" --check --wlp "$work/$size.glpsol.lp")
    report "glpsol $size" "$work/$size.mps" "$s" "$kb"
  done
fi
echo "models in $work (remove when done)"
