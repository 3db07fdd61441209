#!/usr/bin/env bash
# Installs what Quendar needs (Debian 12), builds it and starts the game.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build

"$root/scripts/install-deps.sh" play
cd "$root"
cmake --preset default
cmake --build --preset default --target quendar

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<MSG
Quendar is built ($build/shell/quendar), but there is no display to show its
window on: neither DISPLAY nor WAYLAND_DISPLAY is set.
Start it from a desktop session, or under a virtual X display:
    xvfb-run -a scripts/play.sh
MSG
  exit 1
fi
exec "$build/shell/quendar"
