#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: the normal build, the
# browser build (the page in chromium, the replay tool under Node), then the
# same suite under AddressSanitizer and UndefinedBehaviorSanitizer, then a
# minute of fuzzing of the replay tool, then the core and the replay tool
# built for Windows and tested under Wine. Each step is a CMake workflow
# preset (CMakePresets.json); this script only installs packages, gives Wine
# a prefix of its own for the run, and times them.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test

scratch=$(mktemp -d)
export WINEPREFIX=$scratch/wine
trap 'scripts/lib/wine-run.sh --stop; rm -rf "$scratch"' EXIT

timings=()
for preset in default web asan fuzz windows; do
  began=$SECONDS
  echo "== cmake --workflow --preset $preset"
  # The tests read nothing from a terminal or a pipe: their standard input
  # is /dev/null, wherever the command was started from.
  cmake --workflow --preset "$preset" </dev/null
  timings+=("$preset $((SECONDS - began)) s")
done
printf '== wall time per workflow: %s\n' "$(IFS=,; echo "${timings[*]}" | sed 's/,/, /g')"
