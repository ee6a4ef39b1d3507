#!/bin/sh
# usage: json_check.sh PROGRAM PYTHON TESTS WORK
# --json against the text output of the same run, on every end-to-end
# fixture and on generated texts of every shape.
set -eu
prog=$1 python=$2 tests=$3 work=$4
rm -rf "$work"
mkdir -p "$work"
ulimit -f 524288
for seed in 1 2 3; do "$python" "$tests/gen_hostile.py" "$work/gen$seed" "$seed"; done
"$python" "$tests/json_check.py" "$prog" "$work/runs" "$tests/../examples" "$tests"/e2e/*/ \
  "$work"/gen1 "$work"/gen2 "$work"/gen3
