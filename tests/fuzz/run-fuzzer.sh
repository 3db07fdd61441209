#!/usr/bin/env bash
# run-fuzzer.sh FUZZER SECONDS ARTIFACT_DIR: fuzzes the replay tool for
# SECONDS from a scratch copy of the committed corpus, so that a run never
# writes into the repository. Crash inputs land in ARTIFACT_DIR.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fuzzer=$1 seconds=$2 artifacts=$3

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp "$here"/corpus/* "$corpus/"
mkdir -p "$artifacts"

# -max_len above the tool's 4096-byte line limit, so over-long lines get made;
# -timeout well above the slowest input the target accepts (it refuses
# scripts that ask for more than an hour of virtual time).
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1} \
  "$fuzzer" "$corpus" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
  -rss_limit_mb=1024 -dict="$here/replay.dict" -artifact_prefix="$artifacts/" \
  -print_final_stats=1
