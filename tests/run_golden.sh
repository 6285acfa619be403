#!/usr/bin/env bash
# Runs a program over every golden case of a folder and compares the whole
# standard output, standard error and exit status with the stored ones.
# A case is NAME.<ext> (the standard input) with NAME.out, NAME.err and
# NAME.status beside it; NAME.args, if present, holds the arguments. The
# program runs in the case folder, so arguments may name files there; a case
# with arguments may do without a standard input (it then reads nothing).
# NAME.redirect, if present, holds a line "< PATH" (standard input from PATH
# instead of NAME.<ext>) or "> PATH" (standard output to PATH, a device such
# as /dev/full, instead of being captured: NAME.out is then empty). A PATH
# that is not absolute is taken from the case's folder.
# With UPDATE_GOLDEN=1 the expected files are rewritten instead.
set -u
program=$1
dir=$2
failed=0
count=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for status_file in "$dir"/*.status; do
  [ -e "$status_file" ] || continue
  name=${status_file%.status}
  input=
  for candidate in "$name".*; do
    case $candidate in
      *.out|*.err|*.status|*.args|*.redirect) ;;
      *) input=$candidate ;;
    esac
  done
  output=$work/out
  if [ -f "$name.redirect" ]; then
    read -r direction path < "$name.redirect"
    case $path in /*) ;; *) path=$dir/$path ;; esac
    case $direction in
      '<') input=$path ;;
      '>') output=$path ;;
    esac
  fi
  if [ -z "$input" ]; then
    [ -f "$name.args" ] || { echo "no input for $name"; failed=$((failed + 1)); continue; }
    input=/dev/null
  fi
  args=()
  [ -f "$name.args" ] && read -r -a args < "$name.args"
  count=$((count + 1))
  : > "$work/out"
  (cd "$dir" && "$program" "${args[@]}" < "$input" > "$output" 2> "$work/err")
  echo $? > "$work/status"
  if [ "${UPDATE_GOLDEN:-0}" = 1 ]; then
    cp "$work/out" "$name.out"; cp "$work/err" "$name.err"; cp "$work/status" "$name.status"
    continue
  fi
  for part in out err status; do
    if ! cmp -s "$work/$part" "$name.$part"; then
      echo "FAIL $(basename "$name"): $part differs"
      diff "$name.$part" "$work/$part" | head -20
      failed=$((failed + 1))
    fi
  done
done
echo "$count golden cases in $(basename "$dir"): $((count * 3 - failed)) checks passed, $failed failed"
[ "$failed" = 0 ] && [ "$count" -gt 0 ]
