#!/usr/bin/env bash
# Weston's own key bindings for maximise (Super+Shift+M) and full screen
# (Super+Shift+F), which it applies without asking the game's frame: the game
# keeps running at its size. Weston runs on its X11 back end in a private
# Xvfb, which passes it the keys xdotool types; its headless back end takes no
# input.
#
# usage: weston_keys.sh QUENDAR
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/wayland.sh"

quendar=$1

if ! start_xvfb -screen 0 1024x768x24; then
  echo "SKIP: Xvfb cannot start here"
  exit 77
fi
x_display=$DISPLAY
if ! start_weston 800 600 x11-backend.so; then
  echo "SKIP: weston cannot start here"
  exit 77
fi
weston_window=
for _ in $(seq 100); do
  weston_window=$(sed -n 's/.*x11 output .* window id \([0-9]*\).*/\1/p' "$work/compositor.log")
  [ -n "$weston_window" ] && break
  sleep 0.1
done
[ -n "$weston_window" ] || fail "weston's window on X11 not found: $(cat "$work/compositor.log")"

"$quendar" >"$work/game.log" 2>&1 &
game_pid=$!

title='Korvel Software - Quendar 2.0'
# The game's client area in the scene graph as "width height", once mapped.
client_size() {
  weston_scene | awk -v want="top-level window '$title'" '
    index($0, want) { found = 1; next }
    found && /\[opaque: / { gsub(/[^0-9]+/, " "); split($0, p, " "); print p[3] - p[1], p[4] - p[2]; exit }
    found && /View [0-9]+ / { exit }'
}
size=
for _ in $(seq 100); do
  size=$(client_size || true)
  [ -n "$size" ] && break
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its window mapped"
  sleep 0.1
done
[ "$size" = "370 392" ] || fail "client area '$size' at start"

for key in super+shift+m super+shift+m super+shift+f super+shift+f; do
  DISPLAY=$x_display xdotool windowfocus --sync "$weston_window" key "$key"
  sleep 1
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended after $key"
  size=$(client_size || true)
  [ "$size" = "370 392" ] || fail "client area '$size' after $key"
done

echo "PASS: weston's maximise and full-screen keys leave the game at its size"
