#!/bin/sh
# The manual page renders without a single warning, and fits an 80-column
# terminal.
set -eu
groff=$1 page=$2
warnings=$("$groff" -man -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then echo "$warnings"; exit 1; fi
wide=$("$groff" -man -Tascii -rLL=78n "$page" 2>&1 | sed 's/.\x08//g' | awk 'length > 80')
if [ -n "$wide" ]; then echo "lines wider than 80 columns:"; echo "$wide"; exit 1; fi
