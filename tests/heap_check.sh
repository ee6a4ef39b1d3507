#!/bin/sh
# The program allocates nothing itself; the C library allocates a few blocks
# (for each open file and for standard output's buffer), three when it
# starts the thread that shares a report of more than one buffer (the
# thread's TLS vector, and the set of processors it is made on, in two),
# and, for a message in a locale other than C, what loading the locale
# takes. So under valgrind the allocation count must be the same for a text
# of 256 KB and one of 2 MB, in either locale; the small example, whose
# report needs no thread, may take at most three fewer; and all are small
# in the C locale.
set -eu
valgrind=$1 prog=$2 example=$3 work=$4
rm -rf "$work"
mkdir -p "$work/small" "$work/medium" "$work/large"
cp "$example/palavras.txt" "$example/texto.txt" "$work/small/"
repeat() {  # SIZE FOLDER: the example's text repeated to SIZE bytes
  cp "$example/palavras.txt" "$2/"
  awk -v target="$1" '
    { line[NR] = $0 }
    END { while (size < target) { for (i = 1; i <= NR; i++) { print line[i]; size += length(line[i]) + 1 } } }
  ' "$example/texto.txt" >"$2/texto.txt"
}
repeat 262144 "$work/medium"
repeat 2097152 "$work/large"

allocs() {
  (cd "$1" && LC_ALL=$2 timeout 100 "$valgrind" "$prog" 2>&1 >/dev/null) |
    sed -n 's/.*total heap usage: \([0-9,]*\) allocs.*/\1/p' | tr -d ,
}
for locale in C C.UTF-8; do
  small=$(allocs "$work/small" $locale)
  medium=$(allocs "$work/medium" $locale)
  large=$(allocs "$work/large" $locale)
  echo "allocations under $locale: $small on the example, $medium on 256 KB, $large on 2 MB"
  [ -n "$small" ] && [ -n "$medium" ] && [ "$medium" = "$large" ] &&
    [ "$small" -le "$medium" ] && [ "$medium" -le $((small + 3)) ] || exit 1
  if [ $locale = C ] && [ "$large" -gt 10 ]; then echo "too many in the C locale"; exit 1; fi
done
exit 0
