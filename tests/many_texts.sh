#!/bin/sh
# usage: many_texts.sh PROGRAM WORK
# Several texts on one command line against each run alone: the headings,
# the order given and the blank lines between, for -j 1, 2, 64 and the
# default (with -j 1 one process makes every text, each begun anew), the
# first text large and the rest small so that later ones end first, and a
# large one again, made while the first is written and
# waiting with its report's two parties for its turn; a missing and an
# unreadable text among readable ones, and with SIGCHLD ignored; standard
# input among named texts;
# -i, JSON Lines (each record naming its text), -d and the pictures of -g;
# each text's messages on standard error in the texts' order;
# a write error in the middle of the third text, after which nothing is
# written.
set -eu
prog=$1 work=$2
export LC_ALL=C
rm -rf "$work"
mkdir -p "$work"
cd "$work"
fail() { echo "$*"; exit 1; }
run() { timeout 60 "$prog" "$@"; }  # a run alone, to compare with

printf 'the\nchild\nuniverse\nsea\na\n' >palavras.txt
awk 'BEGIN { for (i = 0; i < 60000; i++) print "the child of the universe and the sea " i }' >big.txt
printf 'the sea\n' >one.txt
printf 'a child\nof the universe\n' >two.txt
: >empty.txt
printf 'the last one\n' >last.txt
texts="big.txt one.txt big.txt two.txt empty.txt last.txt"

# expected OPTIONS...: each text's run alone, with its heading, into want.
expected() {
  : >want
  first=1
  for t in $texts; do
    [ $first = 1 ] || echo >>want
    first=0
    echo "==> $t <==" >>want
    timeout 60 "$prog" "$@" "$t" >>want 2>/dev/null
  done
}
for options in "" "-i" "-t -n" "-c -i" "-I -A" "-i -t -I" "-c"; do
  # shellcheck disable=SC2086
  expected $options
  for jobs in "" "-j 1" "-j 2" "-j 64"; do
    # shellcheck disable=SC2086
    timeout 60 "$prog" $options $jobs $texts >got 2>err || fail "$options $jobs: status $?"
    cmp want got || fail "$options $jobs: not each text's run alone, in order"
  done
done
echo "several texts: each its run alone, in order, for -j 1, 2, 64 and the default"

# A missing text and a folder among readable ones: their messages, the
# others whole, status 1.
mkdir folder
status=0
timeout 60 "$prog" -i one.txt missing.txt folder two.txt >got 2>err || status=$?
[ $status = 1 ] || fail "missing and unreadable: status $status"
{
  echo "==> one.txt <=="; run -i one.txt
  echo; echo "==> folder <=="; run -i folder 2>/dev/null || true
  echo; echo "==> two.txt <=="; run -i two.txt
} >want
cmp want got || fail "missing and unreadable: the others not whole"
grep -qx 'indexador: missing.txt: No such file or directory' err || fail "no message for missing.txt"
grep -qx 'indexador: folder: read error: Is a directory' err || fail "no message for folder"

# Started with SIGCHLD ignored (which stays ignored across exec), the run
# still sees each text's status: the missing text's gives 1.
status=0
timeout 60 python3 -c 'import os, signal, sys
signal.signal(signal.SIGCHLD, signal.SIG_IGN)
os.execv(sys.argv[1], sys.argv[1:])' "$prog" -i one.txt missing.txt two.txt >got 2>err ||
  status=$?
[ $status = 1 ] || fail "SIGCHLD ignored: status $status"

# Each text's messages on standard error come in the texts' order too,
# however many are made at once: the first text large, the later ones made
# first, each saying how many of its lines were cut, one not there.
awk 'BEGIN { s = sprintf("%300s", ""); for (i = 0; i < 100000; i++) print "the sea and the child " i
  for (i = 0; i < 3; i++) print s }' >cut3.txt
awk 'BEGIN { print sprintf("%300s", "") }' >cut1.txt
awk 'BEGIN { s = sprintf("%600s", ""); print s; print s }' >cut2.txt
said="cut3.txt cut1.txt missing.txt cut2.txt"
for options in "-i" ""; do
  : >want.err
  for t in $said; do
    # shellcheck disable=SC2086
    run $options "$t" >/dev/null 2>>want.err || true
  done
  for jobs in "" "-j 64" "-j 2"; do
    # shellcheck disable=SC2086
    timeout 60 "$prog" $options $jobs $said >/dev/null 2>got.err || true
    cmp want.err got.err || fail "messages of $options $jobs: not in the texts' order"
  done
done

# Texts that are the file standard output writes to are refused, each;
# one process making them all (-j 1) lets go of each one's picture file,
# and so runs out of no descriptors.
: >self.txt
status=0
# shellcheck disable=SC2046
(ulimit -n 24; exec timeout 60 "$prog" -j 1 -i -g self.svg $(seq 40 | sed 's/.*/self.txt/') \
  >>self.txt 2>err) || status=$?
[ $status = 1 ] || fail "texts that are the output: status $status"
[ "$(grep -c 'self.txt: input file is also the output' err)" = 40 ] ||
  fail "texts that are the output: $(sort err | uniq -c | head -3)"

# Standard input among named texts, once; twice is a usage error.
timeout 60 "$prog" -i one.txt - two.txt <last.txt >got
{ echo "==> one.txt <=="; run -i one.txt; echo; echo "==> - <=="; run -i last.txt
  echo; echo "==> two.txt <=="; run -i two.txt; } >want
cmp want got || fail "standard input among named texts"
status=0
timeout 60 "$prog" - one.txt - </dev/null >got 2>err || status=$?
[ $status = 2 ] || fail "standard input named twice: status $status"

# JSON Lines: every record names its text, after its "tipo"; no heading.
names() { sed "s/^{\"tipo\":\"\([a-z]*\)\"/{\"tipo\":\"\1\",\"arquivo\":\"$1\"/"; }
for options in "--json" "--json -i -t -n" "--json -j 1"; do
  # shellcheck disable=SC2086
  timeout 60 "$prog" $options one.txt two.txt >got
  # shellcheck disable=SC2086
  { run $options one.txt | names one.txt; run $options two.txt | names two.txt; } >want
  cmp want got || fail "JSON Lines of several texts, $options"
done

# -d reads its codes once and decodes each text; one process making both
# (-j 1) finds in the second none of the first's words.
for jobs in "" "-j 1"; do
  # shellcheck disable=SC2086
  timeout 60 "$prog" $jobs -d '1 1 1 5' one.txt two.txt >got
  { echo "==> one.txt <=="; run -d '1 1 1 5' one.txt
    echo; echo "==> two.txt <=="; run -d '1 1 1 5' two.txt; } >want
  cmp want got || fail "-d on several texts $jobs"
done

# -g: one picture per text, numbered before the extension.
run -i -g alone.svg two.txt >/dev/null
for jobs in "" "-j 1"; do
  rm -f p.1.svg p.2.svg
  # shellcheck disable=SC2086
  timeout 60 "$prog" $jobs -i -g p.svg one.txt two.txt >/dev/null
  [ -s p.1.svg ] && [ -s p.2.svg ] || fail "no numbered pictures $jobs"
  cmp p.2.svg alone.svg || fail "the second picture is not the second text's $jobs"
done

# A write error in the middle of the third text: the output ends there, no
# later text writes, status 1. The file size limit makes the write fail.
expected
size1=$( (run big.txt; run one.txt) 2>/dev/null | wc -c)
limit_blocks=$(((size1 + 200) / 512 + 1))
status=0
(trap '' XFSZ; ulimit -f $limit_blocks; exec timeout 60 "$prog" $texts >got 2>err) || status=$?
[ $status = 1 ] || fail "write error: status $status"
grep -q '^indexador: write error: File too large$' err || fail "write error: $(cat err)"
limit=$((limit_blocks * 512))
[ "$(wc -c <got)" -le $limit ] || fail "write error: more than the limit written"
head -c "$(wc -c <got)" want | cmp - got || fail "write error: not the output's beginning"
grep -q '==> empty.txt <==' got && fail "write error: a later text wrote"

# A text's process killed while it waits on its text (a pipe kept open
# with nothing in it), and while the text before it is still writing (its
# reader waits until the kill): the text before is whole, the run gives
# the next text its turn only after it, the texts after are whole and in
# order, and the status is 1. With -j 2 the killed process had a text
# still to make after it (two.txt), which another process then makes.
killed_text() {
  rm -f slow.fifo killed status
  mkfifo slow.fifo
  sleep 60 >slow.fifo 2>/dev/null &
  writer=$!
  trap 'kill "$writer" 2>/dev/null || true' EXIT
  {
    st=0
    # shellcheck disable=SC2086
    timeout 60 "$prog" $1 big.txt slow.fifo one.txt two.txt 2>err || st=$?
    echo $st >status
  } |
    { while [ ! -e killed ]; do sleep 0.01; done; cat >got; } &
  pipeline=$!
  victim=
  for _ in $(seq 400); do
    for fd in /proc/[0-9]*/fd/*; do
      [ "$(readlink "$fd" 2>/dev/null)" = "$PWD/slow.fifo" ] || continue
      p=${fd#/proc/}
      p=${p%%/*}
      [ "$p" = "$writer" ] || victim=$p
    done
    [ -n "$victim" ] && break
    sleep 0.05
  done
  [ -n "$victim" ] || fail "killed text $1: its process not found"
  kill -9 "$victim"
  : >killed
  wait $pipeline
  kill "$writer" 2>/dev/null || true
  [ "$(cat status)" = 1 ] || fail "killed text $1: status $(cat status)"
  {
    echo "==> big.txt <=="; run big.txt 2>/dev/null
    echo; echo "==> one.txt <=="; run one.txt
    echo; echo "==> two.txt <=="; run two.txt
  } >want
  cmp want got || fail "killed text $1: the texts around it not whole, in order"
}
killed_text ""
killed_text "-j 2"
echo "missing, unreadable, SIGCHLD ignored, texts that are the output, standard input, JSON, -d, -g, a write error, a killed text: as each alone"
