#!/usr/bin/env bash
# scripts/test-sanitize.sh [BUILD_DIR [CMAKE_ARGS...]]: builds everything with
# AddressSanitizer and UndefinedBehaviorSanitizer in its own build directory
# (default: build-asan under the repo) and runs the whole test suite there,
# leaks checked. Any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

build=${1:-build-asan}
shift $(($# > 0 ? 1 : 0))

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENDAR_SANITIZE=ON \
  -DQUENDAR_SHELL=ON -DQUENDAR_TESTS=ON "$@" >/dev/null
cmake --build "$build" -j2

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:check_initialization_order=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# Qt's and the system libraries' own one-time allocations, each explained there.
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0

ctest --test-dir "$build" --output-on-failure -j2
