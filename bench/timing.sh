# Timing helpers shared by the benchmark scripts (sourced; needs $runs and
# $work set by the caller).

# Best wall time of $runs runs (to the millisecond) and the largest peak
# resident size of a command reading `input` and writing `output`.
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

# One line: label, input size, seconds, throughput and peak memory.
report() {  # label file seconds peak_kb
  local mb
  mb=$(awk "BEGIN{printf \"%.1f\", $(stat -c %s "$2") / 1e6}")
  awk -v l="$1" -v mb="$mb" -v s="$3" -v kb="$4" 'BEGIN{
    printf "%-18s %7.1f MB  %7.3f s  %7.1f MB/s  peak %6.1f MB\n", l, mb, s, (s > 0 ? mb / s : 0), kb / 1024 }'
}
