#!/bin/sh
# Run one libFuzzer target for a bounded time: a fresh work folder first, so
# that new inputs land there and not among the committed seeds, the seeds
# second; a crash is written to the artifacts folder.
set -eu
fuzzer=$1 seconds=$2 work=$3 seeds=$4 artifacts=$5
rm -rf "$work"
mkdir -p "$work" "$artifacts"
exec "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$artifacts/" "$work" "$seeds"
