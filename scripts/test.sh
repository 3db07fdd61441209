#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: the normal build, the
# browser build (the page in chromium, the replay tool under Node), then the
# same suite under AddressSanitizer and UndefinedBehaviorSanitizer, then a
# minute of fuzzing of the replay tool. Each step is a CMake workflow preset
# (CMakePresets.json); this script only installs packages and times them.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test

timings=()
for preset in default web asan fuzz; do
  began=$SECONDS
  echo "== cmake --workflow --preset $preset"
  cmake --workflow --preset "$preset"
  timings+=("$preset $((SECONDS - began)) s")
done
printf '== wall time per workflow: %s\n' "$(IFS=,; echo "${timings[*]}" | sed 's/,/, /g')"
