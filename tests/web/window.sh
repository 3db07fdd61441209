#!/usr/bin/env bash
# The window's side of the page's recording test, in a private X server with
# openbox:
#   window.sh play QUENDAR X11_CLOSE FILE SECONDS
#     --play of FILE runs to its end within SECONDS with every check holding,
#     says so in the title, and the window then closes with status 0;
#   window.sh record QUENDAR X11_CLOSE FILE
#     a short game with --record: the paddle steered, the ball launched, the
#     box of a lost ball (if one comes within 15 s) dismissed, the window
#     closed through openbox with status 0.
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/xsession.sh"

mode=$1
quendar=$2
x11_close=$3
file=$4
seconds=${5:-60}

start_xvfb -screen 0 1280x1024x24 || fail "no X server"
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
start_openbox

open_game "$quendar" "--$mode" "$file"
close_window() { close_through_wm "$x11_close"; }

case $mode in
  play)
    await_playback $((seconds * 10))
    close_window
    echo "the window played $(basename "$file") to its end with every check holding"
    ;;
  record)
    xdotool mousemove $((X + 150)) $((Y + 250)) sleep 0.3 key Return
    box=
    for i in $(seq 75); do
      box=$(xdotool search --onlyvisible --name '^Quendar$' 2>/dev/null | head -n 1 || true)
      [ -n "$box" ] && break
      # The paddle wanders away from where the ball comes down, most times.
      xdotool mousemove $((X + (i * 97) % 260 + 5)) $((Y + 250)) sleep 0.2
    done
    if [ -n "$box" ]; then
      sleep 1
      xdotool windowactivate --sync "$box" key Return 2>/dev/null || true
      sleep 0.5
    fi
    xdotool mousemove $((X + 60)) $((Y + 200)) sleep 0.3
    close_window
    echo "the window recorded $(grep -c '' "$file") lines${box:+, a box dismissed among them}"
    ;;
  *) echo "usage: $0 play|record QUENDAR X11_CLOSE FILE [SECONDS]" >&2; exit 2 ;;
esac
