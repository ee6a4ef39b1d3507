#!/bin/sh
# Standard output that cannot be written: a full device or a closed descriptor
# must end in status 1 with one message; a reader that goes away must end the
# program by SIGPIPE, quietly.
# usage: write_error.sh HOW SIZE PROGRAM EXAMPLE
# HOW is full, closed or pipe; SIZE small (the example) or large (a text
# whose report fills many of the program's output buffers, which the
# program and a thread of its own then make and write in turn).
set -u
how=$1 size=$2 prog=$3 example=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$example/palavras.txt" "$example/texto.txt" "$work/"
cd "$work" || exit 2
ulimit -f 65536  # what a run may write, in blocks: far more than these reports
# Far more output than a pipe holds, so the program is still writing when a
# reader leaves.
many_lines() { awk 'BEGIN { for (i = 0; i < 20000; i++) print "the child of the universe" }'; }
if [ "$size" = large ]; then many_lines >texto.txt; fi
case $how in
  full)   timeout 60 "$prog" >/dev/full 2>err; status=$? ;;
  closed) timeout 60 "$prog" >&- 2>err; status=$? ;;
  pipe)
    # The shell reports death by signal 13 as 128 + 13.
    status=$( { { timeout 60 "$prog" 2>err; echo $? >&3; } | head -n 1 >/dev/null; } 3>&1 )
    if [ "$status" != 141 ]; then echo "status $status, expected death by SIGPIPE"; exit 1; fi
    if [ -s err ]; then echo "unexpected message:"; cat err; exit 1; fi
    exit 0 ;;
esac
if [ "$status" != 1 ]; then echo "status $status, expected 1"; exit 1; fi
case $(cat err) in
  "indexador: write error: "?*) ;;
  *) echo "unexpected message:"; cat err; exit 1 ;;
esac
[ "$(wc -l <err)" -eq 1 ] || { echo "more than one line on stderr"; exit 1; }
exit 0
