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

# Best wall time of $runs runs (to the millisecond) and the largest peak
# resident size.
measure() {  # input command...
  local input=$1 best= peak=0 start stop t kb
  shift
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    /usr/bin/time -f "%M" -o "$work/time.txt" "$@" < "$input" > /dev/null 2> /dev/null
    stop=$(date +%s%N)
    t=$(awk -v a="$start" -v b="$stop" 'BEGIN{printf "%.3f", (b - a) / 1e9}')
    read -r kb < "$work/time.txt"
    if [ -z "$best" ] || awk "BEGIN{exit !($t < $best)}"; then best=$t; fi
    [ "$kb" -gt "$peak" ] && peak=$kb
  done
  echo "$best $peak"
}

report() {  # label file seconds peak_kb
  local mb
  mb=$(awk "BEGIN{printf \"%.1f\", $(stat -c %s "$2") / 1e6}")
  awk -v l="$1" -v mb="$mb" -v s="$3" -v kb="$4" 'BEGIN{
    printf "%-18s %7.1f MB  %7.3f s  %7.1f MB/s  peak %6.1f MB\n", l, mb, s, (s > 0 ? mb / s : 0), kb / 1024 }'
}

for size in small large; do
  read -r s kb < <(measure "$work/$size.mps" "$tasmire")
  report "tasmire $size" "$work/$size.mps" "$s" "$kb"
  eval "tasmire_$size=$s"
done
awk -v a="$tasmire_large" -v b="$tasmire_small" 'BEGIN{printf "ratio large/small: %.1f\n", (b > 0 ? a / b : 0)}'

if command -v glpsol > /dev/null; then
  for size in small large; do
    read -r s kb < <(measure "$work/$size.mps" glpsol --mps "$work/$size.mps" --check --wlp "$work/$size.glpsol.lp")
    report "glpsol $size" "$work/$size.mps" "$s" "$kb"
  done
fi
echo "models in $work (remove when done)"
