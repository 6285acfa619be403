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

# Best wall time of $runs runs (to the millisecond) and the largest peak
# resident size.
measure() {  # input output command...
  local input=$1 output=$2 best= peak=0 start stop t kb
  shift 2
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    /usr/bin/time -f "%M" -o "$work/time.txt" "$@" < "$input" > "$output" 2> /dev/null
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
