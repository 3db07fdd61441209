#!/usr/bin/env bash
# scripts/fuzz.sh [SECONDS]: builds the replay tool's fuzz target with clang
# (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and fuzzes it for
# SECONDS (default 60) from a scratch copy of the committed corpus, so that a
# run never writes into the repository. Crash inputs land in the build dir.
#   QUENDAR_FUZZ_BUILD  build directory (default: build-fuzz under the repo)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=${QUENDAR_FUZZ_BUILD:-build-fuzz}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DQUENDAR_SANITIZE=ON -DQUENDAR_FUZZ=ON \
  -DQUENDAR_SHELL=OFF >/dev/null
cmake --build "$build" -j2 --target quendar-fuzz-replay

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp tests/fuzz/corpus/* "$corpus/"

# -max_len above the tool's 4096-byte line limit, so over-long lines get made;
# -timeout well above the slowest input the target accepts (it refuses
# scripts that ask for more than an hour of virtual time).
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1} \
  "$build/tests/fuzz/quendar-fuzz-replay" "$corpus" \
  -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=1024 \
  -dict=tests/fuzz/replay.dict -artifact_prefix="$build/" -print_final_stats=1
