#!/bin/sh
# Generate texts of several shapes, run the program and the independent
# rendering on each, and compare the two outputs byte for byte: the whole
# output, and the index with every place and the counts.
set -eu
prog=$1 python=$2 tests=$3 work=$4
rm -rf "$work"
mkdir -p "$work"
ulimit -f 524288  # what a run may write, in blocks: many times each report
for seed in 1 2 3; do
  d="$work/$seed"
  "$python" "$tests/gen_hostile.py" "$d" "$seed"
  for options in "" "-t" "-n" "-i -t -n"; do
    # shellcheck disable=SC2086  # the options are words
    (cd "$d" && timeout 60 "$prog" $options >actual 2>"errors$options")
    # shellcheck disable=SC2086
    "$python" "$tests/reference.py" "$d" $options >"$d/expected"
    cmp "$d/expected" "$d/actual" || { echo "differs with options '$options', seed $seed"; exit 1; }
    # The warnings (cut lines, ignored words) are the same whichever scan runs.
    cmp "$d/errors" "$d/errors$options" || { echo "warnings differ with '$options', seed $seed"; exit 1; }
  done
  # The cut lines are counted as the rendering counts them.
  cut=$("$python" "$tests/reference.py" "$d" --cortadas)
  [ "$cut" -gt 1 ] || { echo "seed $seed: no line of the text is cut"; exit 1; }
  grep -qx "indexador: texto.txt: $cut lines longer than 254 bytes were split; the line numbers count the pieces" \
    "$d/errors" || { echo "seed $seed: the warning does not say $cut cut lines"; cat "$d/errors"; exit 1; }
done
