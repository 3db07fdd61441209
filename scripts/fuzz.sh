#!/usr/bin/env bash
# scripts/fuzz.sh [SECONDS]: builds the replay tool's fuzz target with clang
# (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer; the `fuzz` preset)
# and fuzzes it for SECONDS (default 60). Crash inputs land in
# build-fuzz/tests/fuzz/artifacts.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target quendar-fuzz-replay
exec tests/fuzz/run-fuzzer.sh build-fuzz/tests/fuzz/quendar-fuzz-replay "${1:-60}" \
  build-fuzz/tests/fuzz/artifacts
