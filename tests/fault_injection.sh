#!/bin/sh
# usage: fault_injection.sh CASE PROGRAM WORK
# One fault injected with strace into the program's system calls, CASE being
#   FILE.FAULT.WHEN  FILE texto or palavras, FAULT eio or eintr, WHEN first,
#                    middle, last (the read that meets the end) or persistent
#                    (every read from the second on); texto.eio.cut, the
#                    second read of a text of 255-byte lines, the first
#                    having ended right after the 255 bytes of one;
#   write.ERROR.WHEN ERROR enospc or eagain, WHEN first or middle: a write of
#                    standard output fails;
#   output.aligned   no fault: each of the report's writes but its last ends
#                    on a 64 KiB boundary of the output file;
#   output.appended  the same with standard output opened for appending to a
#                    file that holds some bytes already;
#   index.eio.HALF   with -i, on a text long enough to be read in two halves
#                    at once, a read of the first half (read) or of the
#                    second (pread64) fails, HALF being first or second;
#   index.eio.pieces with -i on four processors, on a text long enough to be
#                    cut into pieces that the threads take in turn: each
#                    thread's reads fail from a read of its third piece or
#                    so on (after the searches for where the pieces start),
#                    the text ending at the first failure in it;
#   index.eintr.search the same text, the pread64 that finds where the second
#                    half starts interrupted: it is tried again;
#   compared.FAULT.middle with -I, on a text long enough for the index's own
#                    scan to run beside the report's: a read of the
#                    report's fails (FAULT eio; one of the first quarter),
#                    or the write of standard output in the middle (FAULT
#                    enospc), as for texto and write;
#   json.FAULT.middle with --json, the text's lines read ahead by a helper:
#                    a read of the text in the middle fails (FAULT eio), or
#                    the write of standard output in the middle (FAULT
#                    enospc), as for texto and write;
#   places.enospc.middle with -i -t, on a text of many places in memory, in
#                    parts, which the helpers make ahead of the listing: the
#                    listing's write in the middle fails, as for write;
#   temp.enospc.first with -t, on a text of more places than the program
#                    keeps in memory, the first write of the temporary file
#                    (pwrite64) fails: the report is whole, no index line is
#                    listed, one line on stderr, status 1;
#   temp.eio.middle  the same text, the reads of the temporary file (pread64)
#                    fail from each thread's second on, in the middle of the
#                    listing, its places made ahead by helpers: the output is
#                    what the run without the fault wrote up to some point in
#                    the word's line, which is not ended, one line on stderr,
#                    status 1.
# A read error must give the fault-free run on the file cut after its last
# line read whole before the fault, one line on stderr and status 1; an
# interrupted read must change nothing. A failed write must leave standard
# output holding exactly what the writes before it wrote, one line on stderr,
# status 1. Exits 77, so that CTest counts it skipped, where strace is
# missing or cannot trace.
set -u
case=$1 prog=$2 work=$3
tests=$(cd "$(dirname "$0")" && pwd)
export LC_ALL=C  # the C library's messages as the expectations give them
strace=${STRACE-strace}  # set but empty: configured without it
command -v "$strace" >/dev/null 2>&1 || { echo "strace not found: skipped"; exit 77; }
"$strace" -qq -o /dev/null true 2>/dev/null || { echo "strace cannot trace here: skipped"; exit 77; }
rm -rf "$work"
mkdir -p "$work/cut"
cd "$work" || exit 2

# Inputs of several reads each: the word file through the C library's 4 KB
# buffer, the text through the scan's 64 KB one; every word listed occurs.
awk 'BEGIN { for (i = 0; i < 256; i++) printf "w%03dxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n", i }' >palavras.txt
lines=12000
case $case in index.* | compared.*) lines=30000 ;; esac  # more than a megabyte
[ "$case" = index.eio.pieces ] && lines=150000  # 16 pieces of 512 KiB for four threads
awk -v n=$lines 'BEGIN { for (i = 0; i < n; i++)
  printf "line %d of w%03dxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx and more\n", i, (i * 7) % 300 }' >texto.txt
case $case in
  texto.eio.cut)
    # Lines of 255 bytes and their newlines, after one newline: the first
    # read of 64 KiB ends right after the 255 bytes of a line, which the cut
    # makes whole, and the next read fails.
    awk 'BEGIN { print ""; s = sprintf("%255s", ""); gsub(/ /, "y", s); for (i = 0; i < 600; i++) print s }' >texto.txt
    ;;
  temp.*)  # 1200000 places of one word, more than the program keeps in memory
    echo a >palavras.txt
    awk 'BEGIN { for (i = 0; i < 12000; i++) { for (k = 0; k < 100; k++) printf "a "; print "" } }' >texto.txt
    ;;
  places.*)  # 900000 places of one word, in memory, in parts: made ahead by helpers
    echo a >palavras.txt
    awk 'BEGIN { for (i = 0; i < 9000; i++) { for (k = 0; k < 100; k++) printf "a "; print "" } }' >texto.txt
    ;;
esac
ulimit -f 200000  # what a run may write, in blocks: a few times the report
options=
case $case in
  index.*) options=-i ;;
  temp.*) options=-t ;;
  compared.*) options=-I ;;
  json.*) options=--json ;;
  places.*) options="-i -t" ;;
esac
timeout 60 "$prog" $options >clean.out 2>clean.err || { echo "the fault-free run failed"; exit 1; }

# Run the program under strace, tracing SYSCALL on PATH only, with FAULT
# injected (empty: none); its output in run.out and run.err, the trace in
# run.trace. Sets $status.
traced() {
  status=0
  # LeakSanitizer traces the process itself, which cannot be done under
  # strace; the other tests look for leaks.
  # Every thread is traced (-f): the report is made and written by two
  # threads in turn, each reading the text as it makes its part. The calls
  # are counted per thread, and the trace, stripped of the thread numbers,
  # keeps their order.
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" timeout 60 $pin "$strace" -f -qq -o run.trace.raw -P "$PWD/$2" -e trace="$1" ${3:+-e inject="$1:$3"} \
    "$prog" $options >run.out 2>run.err || status=$?
  sed 's/^[0-9][0-9]* *//' run.trace.raw >run.trace
}

# How many calls of SYSCALL the trace holds, and the bytes those before the
# first failed one moved.
calls() { grep -c "^$1(" run.trace; }
bytes_before_fault() {
  awk -v sc="$1(" 'index($0, sc) == 1 {
    r = $0; sub(/.*\) += /, "", r); split(r, a, " ")
    if (a[1] + 0 < 0) { print n + 0; found = 1; exit }
    n += a[1]
  } END { if (!found) print -1 }' run.trace
}

# A read error's expectation: the fault-free run on NAME cut after
# its last line read whole before byte K, by the reader's rules (a line cut
# at 255 bytes is whole once its bytes are there), one line on stderr and
# what that run says besides, status 1.
want_read_error_at() {  # K NAME
  [ -n "$1" ] && [ "$1" -ge 0 ] || { echo "$case: the fault was never injected"; exit 1; }
  command -v python3 >/dev/null 2>&1 || { echo "python3 not found: skipped"; exit 77; }
  whole=$(python3 "$tests/whole_lines.py" "$2" "$1")
  cp palavras.txt texto.txt cut/
  head -c "$whole" "$2" >"cut/$2"
  (cd cut && timeout 60 "$prog" $options >../want.out 2>../cut.err)
  { printf 'indexador: %s: read error: Input/output error\n' "$2"; cat cut.err; } >want.err
  want_status=1
}

fail=0
expect() {  # WHAT EXPECTED_FILE ACTUAL_FILE
  if ! cmp -s "$2" "$3"; then
    echo "$case: $1 differs from what it must be:"; diff "$2" "$3" | head -10; fail=1
  fi
}

file=${case%%.*} rest=${case#*.}
fault=${rest%%.*} when=${rest#*.}
# With -I, the text's and the output's faults as without it; strace counts
# each thread's calls, and the text read again after a read error by the
# first thread would meet its count there: the read that fails is one of
# the first quarter, which each of the report's two threads makes.
quarter=
if [ "$file" = compared ]; then
  case $fault in eio) file=texto quarter=1 ;; enospc) file=write ;; esac
fi
[ "$file" = places ] && file=write  # a write of the index listing's places fails
if [ "$file" = json ]; then
  case $fault in eio) file=texto ;; enospc) file=write ;; esac
fi
# The read that meets the end is the last of one thread's only where one
# thread reads them all: on a single processor the program starts none.
pin=
if [ "$when" = last ]; then
  command -v taskset >/dev/null 2>&1 || { echo "taskset not found: skipped"; exit 77; }
  cpu=$(taskset -pc $$ | sed 's/.*: *//; s/[-,].*//')
  pin="taskset -c $cpu"
fi
# The index alone of a large text is read in two halves on two processors,
# and in more parts on more: the cases of the two halves run on two.
if [ "$file" = index ]; then
  command -v taskset >/dev/null 2>&1 || { echo "taskset not found: skipped"; exit 77; }
  two=$(taskset -pc $$ | sed 's/.*: *//' | tr ',' '\n' |
    awk -F- '{ for (c = $1; c <= ($2 == "" ? $1 : $2); c++) print c }' | head -2 | paste -sd,)
  case $two in *,*) pin="taskset -c $two" ;; *) echo "two processors cannot be had: skipped"; exit 77 ;; esac
  if [ "$when" = pieces ]; then
    four=$(taskset -pc $$ | sed 's/.*: *//' | tr ',' '\n' |
      awk -F- '{ for (c = $1; c <= ($2 == "" ? $1 : $2); c++) print c }' | head -4 | paste -sd,)
    [ "$(echo "$four" | tr ',' '\n' | wc -l)" = 4 ] || { echo "four processors cannot be had: skipped"; exit 77; }
    pin="taskset -c $four"
  fi
fi
case $file in
  texto | palavras)
    name=$file.txt
    traced read "$name" ""
    n=$(calls read)
    case $when in
      first) at=1 ;;
      middle) at=$(((n + 1) / 2)) ;;
      last) at=$n ;;
      persistent) at=2+ ;;
      cut) at=2 ;;
      *) echo "unknown case $case"; exit 2 ;;
    esac
    [ "$n" -ge 3 ] || { echo "$case: only $n reads of $name, too few to test"; exit 1; }
    [ -z "$quarter" ] || at=$((n / 4))
    case $fault in
      eio) traced read "$name" "error=EIO:when=$at" ;;
      eintr) traced read "$name" "error=EINTR:when=$at" ;;
      *) echo "unknown case $case"; exit 2 ;;
    esac
    if [ "$fault" = eintr ]; then
      printf '' >want.err
      cp clean.out want.out
      want_status=0
    else
      want_read_error_at "$(bytes_before_fault read)" "$name"
    fi
    ;;
  write)
    out=$PWD/run.out
    traced write run.out ""
    n=$(calls write)
    [ "$n" -ge 3 ] || { echo "$case: only $n writes, too few to test"; exit 1; }
    case $when in
      first) at=1 ;;
      middle) at=$(((n + 1) / 2)) ;;
      *) echo "unknown case $case"; exit 2 ;;
    esac
    case $fault in
      enospc) error=ENOSPC reason="No space left on device" ;;
      eagain) error=EAGAIN reason="Resource temporarily unavailable" ;;
      *) echo "unknown case $case"; exit 2 ;;
    esac
    traced write run.out "error=$error:when=$at"
    k=$(bytes_before_fault write)
    [ "$k" -ge 0 ] || { echo "$case: the fault was never injected"; exit 1; }
    head -c "$k" clean.out >want.out
    printf 'indexador: write error: %s\n' "$reason" >want.err
    want_status=1
    ;;
  output)
    # No fault: the report goes out in writes of 64 KiB and more, the index
    # after it in a smaller one. Appended, the file's bytes come first.
    start=0
    if [ "$fault" = appended ]; then
      start=1000
      status=0
      head -c $start clean.out >run.out
      ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" timeout 60 "$strace" -f -qq -o run.trace.raw \
        -P "$PWD/run.out" -e trace=write "$prog" $options >>run.out 2>run.err || status=$?
      sed 's/^[0-9][0-9]* *//' run.trace.raw >run.trace
    else
      traced write run.out ""
    fi
    set -- $(awk -v end=$start 'index($0, "write(") == 1 { r = $0; sub(/.*\) += /, "", r); k = r + 0; end += k
      if (k >= 65536) { if (big++ && prev % 65536) off = off " " prev; prev = end } }
      END { print big + 0, off }' run.trace)
    big=$1
    shift
    [ "$big" -ge 3 ] || { echo "$case: only $big writes of the report, too few to test"; exit 1; }
    [ $# = 0 ] || { echo "$case: writes of the report end off a 64 KiB boundary, at $*"; fail=1; }
    { head -c $start clean.out; cat clean.out; } >want.out
    printf '' >want.err
    want_status=0
    ;;
  index)
    # The first half is read with read(2) by the program's first thread;
    # the second with pread64 by the other, after one pread64 that finds
    # where it starts. Where the fault strikes, the text ends; interrupted,
    # that first pread64 is tried again and nothing changes.
    if [ "$fault" = eintr ]; then
      traced pread64 texto.txt "error=EINTR:when=1"
      [ "$(grep -c '^pread64(.*EINTR' run.trace)" -ge 1 ] || { echo "$case: the fault was never injected"; exit 1; }
      cp clean.out want.out
      printf '' >want.err
      want_status=0
      when=done
    fi
    case $when in
      done) ;;
      first) call=read ;;
      second) call=pread64 ;;
      pieces)
        # The first thread searches where each piece starts, 4 KiB at each
        # cut, before it reads a piece of its own: none of those reads fails.
        traced pread64 texto.txt ""
        searches=$(awk 'NR == 1 { first = $1 } $1 == first && /, 4096, [0-9]+\) += / { n++ }
          END { print n + 0 }' run.trace.raw)
        traced pread64 texto.txt "error=EIO:when=$((searches + 3))"
        # Where the text ends: the first byte of all the reads that failed.
        # Threads' calls interleave: strace may give a call's end a line of its own.
        k=$(awk '/pread64/ && / = -1 / {
          sub(/\) += -1.*/, ""); n = split($0, a, ", "); if (min == "" || a[n] + 0 < min) min = a[n] + 0 }
          END { print min }' run.trace)
        want_read_error_at "$k" texto.txt
        when=done
        ;;
      *) echo "unknown case $case"; exit 2 ;;
    esac
    if [ "$when" != done ]; then
      traced $call texto.txt ""
      n=$(calls $call)
      [ "$n" -ge 4 ] || { echo "$case: only $n calls of $call, too few to test"; exit 1; }
      traced $call texto.txt "error=EIO:when=$(((n + 1) / 2))"
      if [ $call = read ]; then
        k=$(bytes_before_fault read)
      else
        k=$(awk 'index($0, "pread64(") == 1 && / = -1 / {
          sub(/\) += -1.*/, ""); n = split($0, a, ", "); print a[n]; exit }' run.trace)
      fi
      want_read_error_at "$k" texto.txt
    fi
    ;;
  temp)
    # The temporary file has no name to trace it by: the program writes
    # nothing else with pwrite64.
    status=0
    if [ "$fault" = eio ]; then
      # The program reads nothing else with pread64 here (the report's text
      # is read with read(2)) but the dynamic loader, before any thread
      # starts: those reads are spared. strace counts each thread's calls:
      # they fail from every thread's next one on, whichever thread reads.
      ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" timeout 60 "$strace" -f -qq -o run.trace \
        -e trace=pread64,clone,clone3 "$prog" $options >run.out 2>run.err
      loader=$(awk '/clone/ { exit } /pread64\(/ { n++ } END { print n + 0 }' run.trace)
      n=$(grep -c '^[0-9 ]*pread64(' run.trace)
      [ "$((n - loader))" -ge 4 ] || { echo "$case: only $((n - loader)) reads of the temporary file, too few to test"; exit 1; }
      ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" timeout 60 "$strace" -f -qq -o run.trace \
        -e trace=pread64 -e inject=pread64:error=EIO:when=$((loader + 2))+ "$prog" $options \
        >run.out 2>run.err || status=$?
      head -c "$(wc -c <run.out)" clean.out >want.out
      # The word's line, the closing rule and the two phrases: its line not whole.
      whole=$(($(wc -c <clean.out) - $(tail -n 3 clean.out | wc -c)))
      [ "$(wc -c <run.out)" -lt "$whole" ] || { echo "$case: the word's line listed whole"; fail=1; }
      printf 'indexador: temporary file: Input/output error\n' >want.err
      want_status=1
    else
      ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" timeout 60 "$strace" -f -qq -o run.trace \
        -e trace=pwrite64 -e inject=pwrite64:error=ENOSPC:when=1 "$prog" $options >run.out 2>run.err ||
        status=$?
      grep -q '^[0-9 ]*pwrite64(' run.trace || { echo "$case: the temporary file was never written"; exit 1; }
      timeout 60 "$prog" -i $options >clean_index.out 2>/dev/null
      head -n $(($(wc -l <clean.out) - $(wc -l <clean_index.out))) clean.out >want.out
      printf 'indexador: temporary file: No space left on device\n' >want.err
      want_status=1
    fi
    ;;
  *) echo "unknown case $case"; exit 2 ;;
esac

expect "standard output" want.out run.out
expect "standard error" want.err run.err
if [ "$status" != "$want_status" ]; then
  echo "$case: exit status $status, expected $want_status"; fail=1
fi
if [ $fail = 0 ]; then cd / && rm -rf "$work"; fi
exit $fail
