#!/usr/bin/env bash
# Installs what the browser build needs, builds the page and prints its
# absolute path as the last line: one self-contained file to open in a
# browser straight from disk, or to serve as it is.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh web
cmake --preset web >/dev/null
cmake --build --preset web --target quendar_page
realpath build-web/web/quendar.html
