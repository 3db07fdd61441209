#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: the normal build, then
# the same suite under AddressSanitizer and UndefinedBehaviorSanitizer, then a
# minute of fuzzing of the replay tool.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2
ctest --test-dir build --output-on-failure -j2

if [ -x scripts/test-sanitize.sh ]; then scripts/test-sanitize.sh; fi
if [ -x scripts/fuzz.sh ]; then scripts/fuzz.sh 60; fi
