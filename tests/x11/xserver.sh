#!/usr/bin/env bash
# The X server that the window tests share, run as a CTest fixture:
#   xserver.sh start STATE_DIR   starts Xvfb and writes its display number to
#                                STATE_DIR/display
#   xserver.sh stop STATE_DIR    ends it
# The tests find it through QUENDAR_TEST_DISPLAY_FILE (scripts/lib/xsession.sh).
set -euo pipefail
state=$2
source "$(dirname "$0")/../../scripts/lib/xvfb.sh"

case $1 in
  start)
    "$0" stop "$state"
    mkdir -p "$state"
    # Large enough for the window at twice the density; 96 dpi unless a test
    # sets Xft.dpi. It outlives this script, until the stop fixture.
    status=0
    launch_xvfb "$state" -screen 0 1600x1200x24 -dpi 96 || status=$?
    echo "$xvfb_pid" >"$state/pid"
    [ "$status" = 0 ] || exit 1
    echo "Xvfb on :$(head -n 1 "$state/display")"
    ;;
  stop)
    if [ -s "$state/pid" ]; then kill "$(cat "$state/pid")" 2>/dev/null || true; fi
    rm -rf "$state"
    ;;
  *) echo "usage: $0 start|stop STATE_DIR" >&2; exit 2 ;;
esac
