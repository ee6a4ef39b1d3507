#!/bin/sh
# The program allocates nothing itself; the C library allocates a few blocks
# (for each open file and for standard output's buffer), and, for a locale
# other than C, what loading the locale takes. So the allocation count under
# valgrind must be the same on the small example and on a 2 MB text, in
# either locale, and small in the C locale.
set -eu
valgrind=$1 prog=$2 example=$3 work=$4
rm -rf "$work"
mkdir -p "$work/small" "$work/large"
cp "$example/palavras.txt" "$example/texto.txt" "$work/small/"
cp "$example/palavras.txt" "$work/large/"
awk -v target=2097152 '
  { line[NR] = $0 }
  END { while (size < target) { for (i = 1; i <= NR; i++) { print line[i]; size += length(line[i]) + 1 } } }
' "$example/texto.txt" >"$work/large/texto.txt"

allocs() {
  (cd "$1" && LC_ALL=$2 "$valgrind" "$prog" 2>&1 >/dev/null) |
    sed -n 's/.*total heap usage: \([0-9,]*\) allocs.*/\1/p' | tr -d ,
}
small=$(allocs "$work/small" C)
large=$(allocs "$work/large" C)
small_utf8=$(allocs "$work/small" C.UTF-8)
large_utf8=$(allocs "$work/large" C.UTF-8)
echo "allocations: $small on the example, $large on a 2 MB text;" \
  "$small_utf8 and $large_utf8 under C.UTF-8"
[ -n "$small" ] && [ "$small" = "$large" ] && [ "$small" -le 8 ] &&
  [ -n "$small_utf8" ] && [ "$small_utf8" = "$large_utf8" ]
