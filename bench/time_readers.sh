#!/usr/bin/env bash
# Times the readers alone (tabsolve --parse-only) in every format on one
# model, for two builds of tabsolve back to back, and checks that both read
# every shared model, in every format, to the same record: the same free
# MPS text, standard output, standard error and exit status.
#
# Usage: bench/time_readers.sh OLD_TABSOLVE NEW_TABSOLVE [MODEL.mps]
#   MODEL defaults to the transportation problem n = 500 (gen_transport.py).
#   REPEAT=5 reads per build and format; DATA=../shared/data.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
old=$1 new=$2
work=$(mktemp -d /tmp/readers.XXXXXX)
trap 'rm -rf "$work"' EXIT
data=${DATA:-$here/../../shared/data}
model=${3:-}
if [ -z "$model" ]; then
  model=$work/trans500.mps
  python3 "$here/gen_transport.py" 500 1 > "$model"
fi

# The model in the four formats, as the old build writes them.
"$old" --parse-only "$model" --write-mps "$work/m.mps" --write-free-mps "$work/m.fmps" \
  --write-lp "$work/m.lp" --write-common-lp "$work/m.clp" > /dev/null 2>&1

seconds() {  # command...: the best of REPEAT wall times
  local best=""
  for _ in $(seq "${REPEAT:-5}"); do
    local start end
    start=$(date +%s%N)
    "$@" > /dev/null 2>&1 || true
    end=$(date +%s%N)
    best=$(awk -v b="$best" -v t="$(( (end - start) / 1000 ))" 'BEGIN{t/=1e6; print (b == "" || t < b) ? t : b}')
  done
  echo "$best"
}

printf '%-10s %9s %9s %7s\n' format old new new/old
for f in "--mps m.mps" "--free-mps m.fmps" "--lp m.lp" "--common-lp m.clp"; do
  set -- $f
  a=$(seconds "$old" --parse-only "$1" "$work/$2")
  b=$(seconds "$new" --parse-only "$1" "$work/$2")
  printf '%-10s %9.3f %9.3f %7.2f\n' "${1#--}" "$a" "$b" "$(awk -v a="$a" -v b="$b" 'BEGIN{print b / a}')"
done

# The same record from both builds, on every shared model in every format.
[ -d "$data" ] || { echo "no shared models at $data: read times only"; exit 0; }
same=0 differ=0
for m in "$data"/netlib/*.mps "$data"/miplib3/*.mps; do
  "$old" --parse-only "$m" --write-lp "$work/s.lp" --write-common-lp "$work/s.clp" \
    --write-free-mps "$work/s.fmps" --write-mps "$work/s.mps" > /dev/null 2>&1 || true
  for f in "--mps $m" "--free-mps $m" "--mps $work/s.mps" "--free-mps $work/s.fmps" \
           "--lp $work/s.lp" "--common-lp $work/s.clp" "$m"; do
    rm -f "$work"/o[12]
    set +e
    $old --parse-only $f --write-free-mps "$work/o1" > "$work/out1" 2> "$work/err1"; s1=$?
    $new --parse-only $f --write-free-mps "$work/o2" > "$work/out2" 2> "$work/err2"; s2=$?
    set -e
    touch "$work/o1" "$work/o2"
    if [ "$s1" = "$s2" ] && cmp -s "$work/o1" "$work/o2" && cmp -s "$work/out1" "$work/out2" &&
       cmp -s "$work/err1" "$work/err2"; then
      same=$((same + 1))
    else
      differ=$((differ + 1))
      echo "differs: $(basename "$m") read as $f"
    fi
  done
done
echo "same record: $same reads, differing: $differ"
