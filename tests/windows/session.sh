#!/usr/bin/env bash
# The desktop the Windows window tests share, run as a CTest fixture: an X
# server (Xvfb), a window manager (openbox), and a Wine session of the window
# tests' own prefix, started with that display.
#   session.sh start STATE_DIR PREFIX   starts them; STATE_DIR/display holds
#                                       the display number
#   session.sh stop STATE_DIR PREFIX    ends them
# When Xvfb, openbox or Wine is missing, start writes the reason to
# STATE_DIR/skip instead, and the tests skip.
set -euo pipefail
command=$1 state=$2
export WINEPREFIX=$3
wine_run=$(dirname "$0")/../../scripts/lib/wine-run.sh

stop() {
  # The Wine session first: its programs hold the display.
  "$wine_run" --stop
  for name in openbox xvfb; do
    if [ -s "$state/$name.pid" ]; then kill "$(cat "$state/$name.pid")" 2>/dev/null || true; fi
  done
  rm -rf "$state"
}

skip() {
  mkdir -p "$state"
  echo "$1" >"$state/skip"
  echo "window tests will skip: $1"
  exit 0
}

case $command in
  start)
    stop
    mkdir -p "$state"
    for program in Xvfb openbox xprop xdotool import; do
      command -v "$program" >/dev/null || skip "no $program"
    done
    [ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null || skip "no wine64"
    # Room for the window at twice the density, and for a 1920 by 1080
    # virtual desktop with openbox's frame (scale.sh). Everything detached,
    # with its own output files, so that CTest does not wait for it.
    setsid Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 2048x1200x24 -dpi 96 \
      3>"$state/display.new" </dev/null >"$state/xvfb.log" 2>&1 &
    echo $! >"$state/xvfb.pid"
    for _ in $(seq 200); do
      [ -s "$state/display.new" ] && break
      kill -0 "$(cat "$state/xvfb.pid")" 2>/dev/null || break
      sleep 0.05
    done
    [ -s "$state/display.new" ] || skip "Xvfb did not start: $(cat "$state/xvfb.log")"
    export DISPLAY=":$(cat "$state/display.new")"

    setsid openbox --sm-disable --config-file /etc/xdg/openbox/rc.xml \
      </dev/null >"$state/openbox.log" 2>&1 &
    echo $! >"$state/openbox.pid"
    for _ in $(seq 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      kill -0 "$(cat "$state/openbox.pid")" 2>/dev/null || break
      sleep 0.1
    done
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
      skip "openbox did not start: $(cat "$state/openbox.log")"

    # The session, with the display, and Wine's services on /dev/null.
    began=$SECONDS
    QUENDAR_WINE_DISPLAY=$DISPLAY "$wine_run" --ready
    echo "Xvfb on $DISPLAY with openbox; Wine session of $WINEPREFIX up in $((SECONDS - began)) s"
    mv "$state/display.new" "$state/display"
    ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop STATE_DIR PREFIX" >&2; exit 2 ;;
esac
