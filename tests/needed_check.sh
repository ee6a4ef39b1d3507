#!/bin/sh
# usage: needed_check.sh READELF PROGRAM
# The program loads the C library and Unicode's tables (utf8proc) alone: no
# C++ runtime (a guarded static, a C++ semaphore or an exception pulls it
# in), no math or unwinding library, each of which costs every run its
# loading and its resident pages.
set -eu
readelf=$1 prog=$2
needed=$("$readelf" -d "$prog" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
if [ "$(echo "$needed" | sort | tr '\n' ' ')" != "libc.so.6 libutf8proc.so.2 " ]; then
  echo "the program needs: $needed"
  exit 1
fi
