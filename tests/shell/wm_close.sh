#!/usr/bin/env bash
# The real program under a real window manager (openbox): a window larger than
# the screen (at four times the density) has its frame at the screen's
# top-left, title bar on screen; nothing is printed at start, however
# XDG_RUNTIME_DIR is set; with an end-of-game box open the box has the
# keyboard, and closing the main window through the window manager ends the
# program with status 0 at once.
#
# usage: wm_close.sh QUENDAR X11_CLOSE
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/xsession.sh"

quendar=$1
x11_close=$2

start_xvfb -screen 0 1600x1200x24 || fail "no X server"
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
start_openbox

# Starts the game in the environment given (VAR=VALUE ...; "-u VAR" unsets)
# and waits for its window, framed by openbox: sets $wid.
start_game() {
  open_game env "$@" "$quendar"
  await_frame
}

# Closes the main window through openbox and waits for the program to end.
close_game() {
  close_through_wm "$x11_close" "$1"
  echo "closed with $1 in $closed_ms ms"
}

# No box: four times 370 by 392 and its frame do not fit 1600 by 1200, so the
# frame goes to the top-left; quiet with a runtime folder open to others.
mkdir -m 755 "$work/run"
start_game QT_SCALE_FACTOR=4 XDG_RUNTIME_DIR="$work/run"
# The client's place on the screen (xdotool counts a framed window's offset
# twice), then the frame's.
client_at() { xwininfo -id "$wid" | sed -n "s/^ *Absolute upper-left $1: *//p"; }
read -r left _ top _ <<<"$(xprop -id "$wid" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')"
[ "$top" -gt 0 ] || fail "no title bar"
# At four times the density the window is placed in whole logical pixels, so
# the frame's one-pixel border may round to a neighbouring device pixel.
near_corner() { [ "${frame_x#-}" -le 3 ] && [ "${frame_y#-}" -le 3 ]; }
for _ in $(seq 50); do
  frame_x=$(($(client_at X) - left)) frame_y=$(($(client_at Y) - top))
  near_corner && break
  sleep 0.1
done
near_corner || fail "frame at $frame_x,$frame_y, not at the screen's top-left"
close_game "no box"
[ ! -s "$work/game.log" ] || fail "printed at start with XDG_RUNTIME_DIR open to others"

# One box: play until the game ends. The paddle waits at the far left, so the
# ball or a flame ends the game soon.
start_game -u XDG_RUNTIME_DIR
xdotool mousemove $(($(client_at X) + 2)) $(($(client_at Y) + 300)) sleep 0.2
xdotool windowfocus --sync "$wid" key Return
box=
for _ in $(seq 600); do
  box=$(xdotool search --onlyvisible --name '^Quendar$' 2>/dev/null | head -n 1) && [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || fail "no message box within a minute"
for _ in $(seq 50); do
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$box" ] && break
  sleep 0.1
done
[ "$(xdotool getactivewindow)" = "$box" ] || fail "the box does not have the keyboard"
close_game "one box"
[ ! -s "$work/game.log" ] || fail "printed at start without XDG_RUNTIME_DIR"
echo "PASS: placement, quiet start, closing under openbox"
