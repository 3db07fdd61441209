#!/usr/bin/env bash
# The real program under weston (headless back end, pixman renderer): the
# window maps with its title, application id and client size; weston's own
# screenshot shows the scene (the paddle's stripes, the resting ball, the
# skull, the bar); asking to maximise or go full screen leaves the game
# running at its size. (Closing is checked under sway, which can ask for it.)
#
# usage: weston.sh QUENDAR STATES_TEST PADDLE_XPM
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/wayland.sh"

quendar=$1
states_test=$2
paddle_xpm=$3

screen_w=800 screen_h=600
if ! start_weston "$screen_w" "$screen_h"; then
  echo "SKIP: weston cannot start here"
  exit 77
fi

"$quendar" >"$work/game.log" 2>&1 &
game_pid=$!

title='Korvel Software - Quendar 2.0'
app_id=example.korvelsoft.Quendar
# The game's view in the scene graph, and the opaque part of it, which is the
# client area (the frame Qt draws around it is not opaque).
opaque=
for _ in $(seq 100); do
  weston_scene >"$work/scene.txt" || true
  opaque=$(awk -v want="top-level window '$title' of $app_id," '
    index($0, want) { found = 1; next }
    found && /\[opaque: / { gsub(/[^0-9]+/, " "); print; exit }
    found && /View [0-9]+ / { exit }' "$work/scene.txt")
  [ -n "$opaque" ] && break
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its window mapped"
  sleep 0.1
done
[ -n "$opaque" ] || fail "no window titled '$title' of $app_id in the scene: $(cat "$work/scene.txt")"
read -r X Y x2 y2 <<<"$opaque"
[ $((x2 - X)) = 370 ] && [ $((y2 - Y)) = 392 ] ||
  fail "client area $((x2 - X))x$((y2 - Y)) at $X,$Y"

# weston's screenshooter writes into the folder it runs in.
mkdir "$work/shots"
snap() {
  rm -f "$work"/shots/*.png
  (cd "$work/shots" && timeout 10 weston-screenshooter) || fail "weston took no screenshot"
  convert "$work"/shots/*.png -depth 8 "rgb:$work/shot.rgb"
}
# The colour at client point (x, y) of the last snap, as "r g b".
pixel() {
  od -An -tu1 -j $(((($Y + $2) * screen_w + $X + $1) * 3)) -N3 "$work/shot.rgb" | xargs
}
# The paddle's stripes top to bottom, as its picture gives them.
stripes=()
while read -r hex; do
  stripes+=("$((16#${hex:0:2})) $((16#${hex:2:2})) $((16#${hex:4:2}))")
done < <(awk -F'"' '
  NR > 1 && $2 ~ /^. c #/ { split($2, p, " "); colour[substr($2, 1, 1)] = substr(p[3], 2) }
  NR > 1 && $2 ~ /^[A-Z]+$/ { print colour[substr($2, 1, 1)] }' "$paddle_xpm")
[ "${#stripes[@]}" = 15 ] || fail "read ${#stripes[@]} stripes from $paddle_xpm"

snap
# The paddle at its stored place, 105 by 15, stripe by stripe.
for row in $(seq 0 14); do
  for x in 10 60 110; do
    got=$(pixel "$x" $((362 + row)))
    [ "$got" = "${stripes[$row]}" ] || fail "paddle row $row at x $x is '$got', not '${stripes[$row]}'"
  done
done
[ "$(pixel 7 362)" = "192 192 192" ] && [ "$(pixel 113 362)" = "192 192 192" ] ||
  fail "the paddle is not 105 wide at 8"
# The ball resting on it, and the bar full and black under the address.
[ "$(pixel 61 358)" = "0 0 128" ] || fail "no resting ball: $(pixel 61 358)"
for x in 0 100 369; do
  [ "$(pixel $x 385)" = "0 0 0" ] || fail "the bar at x $x is '$(pixel $x 385)'"
done
# The skull wanders, but it is the only white in the window.
white=$(convert "$work"/shots/*.png -crop "370x392+$X+$Y" +repage -fill black +opaque '#FFFFFF' \
  -fill white -opaque '#FFFFFF' -format '%[fx:round(mean*w*h)]' info:)
[ "$white" -ge 200 ] || fail "only $white white pixels: no skull"

# The frame's maximise and full-screen requests, on the same compositor.
"$states_test" >"$work/states.log" 2>&1 || {
  sed 's/^/  states: /' "$work/states.log" >&2
  fail "a maximise or full-screen request went wrong"
}
kill -0 "$game_pid" 2>/dev/null || fail "the game ended while another client filled the screen"

echo "PASS: window, screenshot, maximise and full screen under weston"
