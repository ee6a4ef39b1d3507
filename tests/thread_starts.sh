#!/bin/sh
# usage: thread_starts.sh STRACE PROGRAM WORK
# The threads a run starts, counted with strace under a fixed affinity: a
# large text on two processors starts the helper thread once, and -i reads
# its second half from after the first newline past the middle; on one
# processor no thread starts. A text whose only newline after its middle is
# its last byte has no second half: nothing is read from its end. Several
# texts are made, by default, by a process for every MiB of text, at least
# two, at most one per processor, and by as many as -j says; reports of
# texts of 150 and 400 KB are long (more than a buffer of output), and
# made by three processes, as those of any long texts; the index alone of a text
# among many takes a helper thread only where the text holds 512 KiB for
# each processor of its share, and a report with every place listed one
# helper, the writing's, where the text is not long. Exits 77
# where strace cannot trace or the affinity cannot be set.
set -u
strace=$1 prog=$2 work=$3
"$strace" -qq -o /dev/null true 2>/dev/null || { echo "strace cannot trace here: skipped"; exit 77; }
taskset -c 0-3 true 2>/dev/null || { echo "four processors cannot be had here: skipped"; exit 77; }
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 2
printf 'the\nchild\nuniverse\n' >palavras.txt
# 2.5 MB of short lines; then 300 KB of them and one line of 800 KB.
awk 'BEGIN { for (i = 0; i < 90000; i++) print "the child of the universe " i }' >lines.txt
awk 'BEGIN { for (i = 0; i < 11000; i++) print "the child of the universe " i;
             s = "x"; while (length(s) < 800000) s = s s; print substr(s, 1, 800000) }' >last.txt
fail() { echo "$*"; exit 1; }

# trace CPUS TEXT: run -i on TEXT on those processors; the trace in trace.
trace() {
  timeout 60 taskset -c "$1" "$strace" -f -qq -e trace=clone,clone3,pread64 -o trace \
    "$prog" -i "$2" >out 2>err || fail "$2 on $1: status $? $(cat err)"
}
starts() { grep -c 'clone3\?(' trace; }
# The largest offset a pread64 that read something read from (a call may
# be traced in two pieces, "pread64(... <unfinished ...>" and
# "<... pread64 resumed>..., OFFSET) = N", when threads overlap).
last_pread() { sed -n 's/.*pread64.*, \([0-9]*\)) *= [1-9][0-9]*$/\1/p' trace | sort -n | tail -1; }

trace 0,1 lines.txt
[ "$(starts)" = 1 ] || fail "two processors: $(starts) threads started, not 1"
size=$(wc -c <lines.txt)
[ "$(last_pread)" -gt $((size / 2)) ] || fail "two processors: no second half read"
trace 0 lines.txt
[ "$(starts)" = 0 ] || fail "one processor: $(starts) threads started, not 0"
trace 0,1 last.txt
size=$(wc -c <last.txt)
if grep -q "pread64.*, $size) *= " trace; then fail "a second half was begun at the end of the text"; fi

# starts_of KIND WANT CPUS ARGS...: a run of ARGS on those processors starts
# WANT of KIND, processes (whose clone ends with SIGCHLD) or threads
# (whose clone has CLONE_THREAD).
starts_of() {
  kind=$1 want=$2 cpus=$3
  shift 3
  timeout 60 taskset -c "$cpus" "$strace" -f -qq -e trace=clone,clone3,fork,vfork -o trace \
    "$prog" "$@" >out 2>err || fail "$* on $cpus: status $? $(cat err)"
  if [ "$kind" = processes ]; then
    got=$(grep 'clone.*SIGCHLD' trace | grep -vc 'CLONE_THREAD')
  else
    got=$(grep -c 'clone.*CLONE_THREAD' trace)
  fi
  [ "$got" = "$want" ] || fail "$* on $cpus: $got $kind, not $want"
}
small="t1 t2 t3 t4 t5 t6 t7 t8"
for t in $small; do printf 'the child\n' >$t; done
head -c 400000 lines.txt >half.txt
halves="half.txt half.txt half.txt half.txt half.txt"
head -c 150000 lines.txt >small.txt
smalls="small.txt small.txt small.txt small.txt small.txt"
head -c 100000 lines.txt >tenth.txt
starts_of processes 2 0-3 -i $small
starts_of processes 2 0-3 $small
starts_of processes 4 0-3 -i -j 4 $small
starts_of processes 3 0-3 -i lines.txt lines.txt lines.txt
starts_of processes 4 0-3 -i lines.txt lines.txt lines.txt lines.txt lines.txt
starts_of processes 3 0-3 -j 4 $halves
starts_of processes 4 0-3 -i -j 4 $halves
starts_of processes 3 0-3 -j 4 $smalls
starts_of threads 0 0-3 -i half.txt half.txt
starts_of threads 2 0-3 -i lines.txt lines.txt
if taskset -c 0-7 true 2>/dev/null; then
  starts_of threads 2 0-7 -t tenth.txt tenth.txt
  starts_of threads 6 0-7 -t lines.txt lines.txt
fi
echo "one thread on two processors, none on one; no second half past the last newline;" \
  "processes for several texts by their bytes, or as -j says, three for long reports;" \
  "a helper for the index of a text among many only where it holds enough, one for a short report"
