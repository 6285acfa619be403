#!/usr/bin/env bash
# Installs the built tree into a scratch prefix, then builds a small program
# against the installed copy twice: with find_package and with pkg-config.
set -eu
build=$1
consumer=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" > /dev/null
test -f "$work/prefix/include/tabmodel.h"

cmake -S "$consumer" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$work/prefix" > /dev/null
cmake --build "$work/cmake-build" > /dev/null
"$work/cmake-build/consumer" > "$work/cmake.out"

export PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig"
g++ -o "$work/pc-consumer" "$consumer/consumer.cpp" $(pkg-config --cflags --libs tabmodel)
"$work/pc-consumer" > "$work/pc.out"

cmp "$work/cmake.out" "$work/pc.out"
grep -q "columns 2, entry 3" "$work/cmake.out"

# The Python package, where it was built: installed where python3 finds it
# under a prefix of its own (site-packages), and importable from there alone.
if ls "$build"/python/tabmodel/_core*.so > /dev/null 2>&1; then
  site=$(ls -d "$work"/prefix/lib/python3.*/site-packages)
  (cd "$work" && PYTHONPATH="$site" /usr/bin/python3 -c '
import tabmodel, sys
assert tabmodel.__file__.startswith(sys.argv[1]), tabmodel.__file__
m = tabmodel.Model(1, 1); m.set_objective([1]); m.set_rows(">=", [0])
assert m.solve().status == tabmodel.Status.OPTIMAL' "$site")
fi
echo "install consumer: ok"
