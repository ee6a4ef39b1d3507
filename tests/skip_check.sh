#!/bin/sh
# A test whose tool is missing must be reported skipped, by name, not left
# out: configure a tree in which valgrind, python3, groff, mandoc and strace are
# not found, build the program alone, and check what CTest says of each test
# that needs one of them. Run from the top of the source tree.
set -eu
tree=build/notools
rm -rf "$tree"
cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DINDEXADOR_VALGRIND= -DINDEXADOR_PYTHON= \
  -DINDEXADOR_GROFF= -DINDEXADOR_MANDOC= -DINDEXADOR_STRACE= >/dev/null
cmake --build "$tree" --target indexador >/dev/null
tools='^(memcheck|reference|man|fault)\.|^e2e\.(huge_single_line|index_full)$'
ctest --test-dir "$tree" -R "$tools" -j 8 >"$tree/ctest.log" 2>&1 || true
listed=$(ctest --test-dir "$tree" -N -R "$tools" | sed -n 's/^ *Test *#[0-9]*: //p' | sort)
skipped=$(sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) (Skipped)$/\1/p' "$tree/ctest.log" | sort)
if [ -z "$listed" ] || [ "$listed" != "$skipped" ]; then
  echo "tests that need a missing tool:"; echo "$listed"
  echo "reported skipped:"; echo "$skipped"
  cat "$tree/ctest.log"
  exit 1
fi
echo "$(echo "$skipped" | wc -l) tests reported skipped by name when their tool is missing"
