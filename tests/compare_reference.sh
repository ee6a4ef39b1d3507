#!/bin/sh
# Generate texts of several shapes, run the program and the independent
# rendering on each, and compare the two outputs byte for byte.
set -eu
prog=$1 python=$2 tests=$3 work=$4
rm -rf "$work"
mkdir -p "$work"
ulimit -f 524288  # what a run may write, in blocks: many times each report
for seed in 1 2 3; do
  d="$work/$seed"
  "$python" "$tests/gen_hostile.py" "$d" "$seed"
  (cd "$d" && "$prog" >actual)
  "$python" "$tests/reference.py" "$d" >"$d/expected"
  cmp "$d/expected" "$d/actual"
done
