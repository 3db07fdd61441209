#!/usr/bin/env bash
# The X server that the window tests share, run as a CTest fixture:
#   xserver.sh start STATE_DIR   starts Xvfb and writes its display number to
#                                STATE_DIR/display
#   xserver.sh stop STATE_DIR    ends it
# The tests find it through QUENDAR_TEST_DISPLAY_FILE (scripts/lib/xsession.sh).
set -euo pipefail
state=$2

case $1 in
  start)
    "$0" stop "$state"
    mkdir -p "$state"
    # Large enough for the window at twice the density; 96 dpi unless a test
    # sets Xft.dpi. Detached, with its own output files, so that CTest does not
    # wait for it.
    setsid Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1600x1200x24 -dpi 96 \
      3>"$state/display.new" </dev/null >"$state/xvfb.log" 2>&1 &
    echo $! >"$state/pid"
    for _ in $(seq 200); do
      [ -s "$state/display.new" ] && break
      kill -0 "$(cat "$state/pid")" 2>/dev/null || break
      sleep 0.05
    done
    if [ ! -s "$state/display.new" ]; then
      echo "Xvfb did not start: $(cat "$state/xvfb.log")" >&2
      exit 1
    fi
    mv "$state/display.new" "$state/display"
    echo "Xvfb on :$(cat "$state/display")"
    ;;
  stop)
    if [ -s "$state/pid" ]; then kill "$(cat "$state/pid")" 2>/dev/null || true; fi
    rm -rf "$state"
    ;;
  *) echo "usage: $0 start|stop STATE_DIR" >&2; exit 2 ;;
esac
