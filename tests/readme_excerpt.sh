#!/bin/sh
# The README's output excerpt is the program's real output: the block under
# its "## Output" heading, split where a line is "...", must be runs of
# whole lines of the example's expected output, in that order.
set -eu
readme=$1 expected=$2
awk '
  FNR == NR { out[++n] = $0; next }
  /^## Output$/ { in_section = 1; next }
  in_section && /^## / { in_section = 0 }
  in_section && /^```/ { if (in_block) exit; in_block = 1; next }
  in_block { chunk[++c] = $0 }
  END {
    if (c == 0) { print "no excerpt under ## Output"; exit 1 }
    pos = 1
    for (i = 1; i <= c; i = j + 1) {
      for (j = i; j <= c && chunk[j] != "..."; j++) {}
      len = j - i
      found = 0
      for (k = pos; k + len - 1 <= n && !found; k++) {
        same = 1
        for (m = 0; m < len && same; m++) if (out[k + m] != chunk[i + m]) same = 0
        if (same) { found = 1; pos = k + len }
      }
      if (len > 0 && !found) {
        print "not in the output, in this order, from the README excerpt:"
        for (m = 0; m < len; m++) print chunk[i + m]
        exit 1
      }
    }
  }
' "$expected" "$readme"
