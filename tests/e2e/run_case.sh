#!/bin/sh
# usage: run_case.sh CASE WORK COMMAND...
# Run COMMAND (the program, or the program under a checker) in WORK, a fresh
# copy of the folder CASE, and compare what it writes, byte for byte, with the
# case's expectations:
#   palavras.txt, texto.txt  inputs (either may be missing, or be a folder)
#   setup.sh                 optional: makes further inputs in the work folder
#   expected.txt             the exact standard output; when the case has
#                            none, its file "reference" says that the output
#                            of tests/reference.py on the inputs is expected
#   expected_stderr.txt      the exact standard error (empty when absent)
#   expected_status          the exit status (0 when absent)
#   run.sh                   optional: runs the program itself, as "sh run.sh
#                            COMMAND...", in the work folder, with the
#                            standard output and error that are compared; its
#                            status is the one compared
# The failures of standard output are tested apart. Exits 77, which CTest
# counts as skipped, when the expectation needs python3 and it is missing.
set -eu
case=$1 work=$2
export LC_ALL=C  # the C library's messages as the expectations give them
shift 2
rm -rf "$work"
mkdir -p "$work"
for f in palavras.txt texto.txt; do
  if [ -e "$case/$f" ]; then cp -R "$case/$f" "$work/$f"; fi
done
if [ -f "$case/setup.sh" ]; then (cd "$work" && sh "$case/setup.sh" "$case"); fi
expected="$case/expected.txt"
if [ ! -f "$expected" ] && [ -f "$case/reference" ]; then
  python=${PYTHON-python3}  # set but empty: configured without it
  command -v "$python" >/dev/null 2>&1 || { echo "python3 not found: skipped"; exit 77; }
  expected="$work/expected"
  "$python" "$case/../../reference.py" "$work" >"$expected"
fi
# What the program may write, in blocks of 512 or 1024 bytes as the shell
# counts them: twice the largest case's output, so that a scan that loops
# stops at once instead of filling the disk.
ulimit -f 524288
# Each run under a time limit, the program's whole process group killed at
# its end: a run that hangs fails its case and leaves nothing behind.
limit="timeout --kill-after=10 100"
status=0
if [ -f "$case/run.sh" ]; then
  (cd "$work" && $limit sh "$case/run.sh" "$@" >stdout 2>stderr) || status=$?
else
  (cd "$work" && $limit "$@" >stdout 2>stderr) || status=$?
fi
rm -rf "$work/palavras.txt" "$work/texto.txt"  # generated inputs can be large
fail=0
want_status=0
if [ -f "$case/expected_status" ]; then want_status=$(cat "$case/expected_status"); fi
if [ "$status" != "$want_status" ]; then echo "exit status $status, expected $want_status"; fail=1; fi
if ! cmp "$expected" "$work/stdout"; then
  diff "$expected" "$work/stdout" | head -40 || true
  fail=1
fi
if [ -f "$case/expected_stderr.txt" ]; then want_err="$case/expected_stderr.txt"; else want_err=/dev/null; fi
if ! cmp "$want_err" "$work/stderr"; then cat "$work/stderr"; fail=1; fi
if [ $fail = 0 ]; then rm -rf "$work"; fi  # what failed stays for a look
exit $fail
