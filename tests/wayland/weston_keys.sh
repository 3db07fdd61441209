#!/usr/bin/env bash
# The pointer over the frame Qt draws here (weston draws none): shown over
# the title bar and its close button, hidden over the game. Weston's own key
# bindings for maximise (Super+Shift+M) and full screen (Super+Shift+F), which
# it applies without asking the game's frame: the game keeps running at its
# size and in play. Weston runs on its X11 back end in a private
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
# The game's client area in the scene graph as "x y width height", once mapped.
client_area() {
  weston_scene | awk -v want="top-level window '$title'" '
    index($0, want) { found = 1; next }
    found && /\[opaque: / { gsub(/[^0-9]+/, " "); split($0, p, " "); print p[1], p[2], p[3] - p[1], p[4] - p[2]; exit }
    found && /View [0-9]+ / { exit }'
}
client_size() { client_area | cut -d' ' -f3-; }
size=
for _ in $(seq 100); do
  size=$(client_size || true)
  [ -n "$size" ] && break
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its window mapped"
  sleep 0.1
done
[ "$size" = "370 392" ] || fail "client area '$size' at start"

read -r X Y _ <<<"$(client_area)"
mkdir "$work/shots"
# The screen with the pointer at (x, y), weston's own coordinates.
shot_at() {
  DISPLAY=$x_display xdotool mousemove --window "$weston_window" "$1" "$2"
  sleep 0.5
  rm -f "$work"/shots/*.png
  (cd "$work/shots" && timeout 10 weston-screenshooter) || fail "weston took no screenshot"
  mv "$work"/shots/*.png "$work/$3.png"
}
# How many pixels of the 16 by 16 square at (x, y) differ between two shots.
changed() {
  compare -metric AE -crop "16x16+$1+$2" "$work/$3.png" "$work/$4.png" null: 2>&1 || true
}
# Each place is looked at with the pointer on it and with it on the desktop.
shot_at 5 5 away
for place in "title $((X + 50)) $((Y - 12))" "close $((X + 358)) $((Y - 12))"; do
  read -r name px py <<<"$place"
  shot_at "$px" "$py" "$name"
  shot_at 5 5 away
  [ "$(changed "$px" "$py" "$name" away)" -gt 10 ] || fail "no pointer drawn over the frame's $name"
done
# Over the game, where only the skull moves, nothing but silver.
shot_at $((X + 150)) $((Y + 300)) game
silver=$(convert "$work/game.png" -crop "16x16+$((X + 150))+$((Y + 300))" +repage \
  -fill white +opaque 'rgb(192,192,192)' -fill black -opaque 'rgb(192,192,192)' \
  -format '%[fx:round(mean*w*h)]' info:)
[ "$silver" = 0 ] || fail "the pointer is drawn over the game ($silver other pixels)"

# Full screen takes the screen's size for a moment before the game asks
# to be back, so its size is looked at until it has settled.
for key in super+shift+m super+shift+m super+shift+f super+shift+f; do
  DISPLAY=$x_display xdotool windowfocus --sync "$weston_window" key "$key"
  for _ in $(seq 50); do
    sleep 0.2
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended after $key"
    size=$(client_size || true)
    [ "$size" = "370 392" ] && break
  done
  [ "$size" = "370 392" ] || fail "client area '$size' after $key"
done

# Still in play: Enter launches the ball, which soon flies above the paddle's
# rows (it rests on them, at 355).
read -r X Y _ <<<"$(client_area)"
# weston may leave no window active after full screen; a click on the title
# bar gives the game the keyboard without touching the game itself. weston's
# X11 back end follows the pointer by its moves since it last came into
# weston's window, and on a busy machine may have missed that at its start
# (its pointer then sits elsewhere, and the click once opened a terminal from
# the panel): so the pointer goes out of the window and back in first.
DISPLAY=$x_display xdotool mousemove 1000 750 sleep 0.2 \
  mousemove --window "$weston_window" $((X + 100)) $((Y - 12)) sleep 0.2 click 1
# A busy machine may be slow to pass the key on, so it is pressed again
# now and then until the ball shows.
ball=0
for try in $(seq 30); do
  [ $((try % 10)) = 1 ] && DISPLAY=$x_display xdotool windowfocus --sync "$weston_window" key Return
  sleep 0.2
  rm -f "$work"/shots/*.png
  (cd "$work/shots" && timeout 10 weston-screenshooter) || fail "weston took no screenshot"
  ball=$(convert "$work"/shots/*.png -crop "370x340+$X+$Y" +repage -fill black +opaque '#000080' \
    -fill white -opaque '#000080' -format '%[fx:round(mean*w*h)]' info:)
  [ "$ball" -ge 20 ] && break
done
[ "$ball" -ge 20 ] || fail "no ball in flight after Enter ($ball ball pixels above the paddle)"

echo "PASS: the pointer over the frame and the game; weston's maximise and full-screen keys leave the game at its size and in play"
