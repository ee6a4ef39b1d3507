#!/bin/sh
# Run the program in a fresh copy of one case folder and compare what it
# writes, byte for byte, with the case's expectations:
#   palavras.txt, texto.txt  inputs (either may be missing, or be a folder)
#   setup.sh                 optional: makes further inputs in the work folder
#   expected.txt             the exact standard output
#   expected_stderr.txt      the exact standard error (empty when absent)
#   status                   the exit status (0 when absent)
set -eu
prog=$1 case=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
for f in palavras.txt texto.txt; do
  if [ -e "$case/$f" ]; then cp -R "$case/$f" "$work/$f"; fi
done
if [ -f "$case/setup.sh" ]; then (cd "$work" && sh "$case/setup.sh" "$case"); fi
status=0
(cd "$work" && "$prog" >stdout 2>stderr) || status=$?
want=0
if [ -f "$case/status" ]; then want=$(cat "$case/status"); fi
fail=0
if [ "$status" != "$want" ]; then echo "exit status $status, expected $want"; fail=1; fi
if ! cmp "$case/expected.txt" "$work/stdout"; then
  diff "$case/expected.txt" "$work/stdout" | head -40 || true
  fail=1
fi
if [ -f "$case/expected_stderr.txt" ]; then want_err="$case/expected_stderr.txt"; else want_err=/dev/null; fi
if ! cmp "$want_err" "$work/stderr"; then cat "$work/stderr"; fail=1; fi
exit $fail
