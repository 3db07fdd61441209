#!/usr/bin/env bash
# Lintian on the .deb, pedantic: not a tag of any level, informational ones
# included.
# usage: lintian.sh DEB_DIR
set -euo pipefail
debs=("$1"/quendar_*.deb)
[ -f "${debs[0]}" ] || { echo "FAIL: no .deb in $1" >&2; exit 1; }
# Lintian warns when run as root, which is how CI runs; that line is noise.
status=0
lintian --fail-on error,warning,info,pedantic --display-info --pedantic "${debs[@]}" >"$1/lintian.log" 2>&1 ||
  status=$?
grep -v 'running with root privileges is not recommended' "$1/lintian.log" || true
[ $status = 0 ] || { echo "FAIL: lintian exit status $status" >&2; exit 1; }
echo "PASS: lintian"
