#!/usr/bin/env bash
# Plays the real program under sway (headless), with the compositor's virtual
# keyboard (wtype) and virtual pointer (wl_pointer): the paddle follows a
# pointer that enters the window and then moves in it, the pointer is not
# drawn over the game, a press on the skull does not launch, Enter launches,
# a lost ball opens a box captioned "Quendar" over the game, as a dialog of
# it, that Return dismisses, a full-screen request from the compositor leaves the game at its
# size, and closing the window ends the program with status 0, every time.
#
# usage: sway.sh QUENDAR WL_POINTER
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/wayland.sh"

quendar=$1
wl_pointer=$2

screen_w=800 screen_h=600
if ! start_sway "$screen_w" "$screen_h"; then
  echo "SKIP: sway cannot start here"
  exit 77
fi
user() { "${as_user_cmd[@]}" "$@"; }
# A key press through a virtual keyboard of its own. The game only takes keys
# once it has bound the keyboard the new device brings, so wtype waits first;
# on a busy machine that may not be long enough, so keys that must act are
# pressed until they have.
key() {
  user wtype -s 500 -k "$1" || fail "wtype could not type $1"
}

# The pointer, one device for the whole run.
coproc pointer { user "$wl_pointer" "$screen_w" "$screen_h" 2>"$work/pointer.log"; }
pointer() {  # move|click X Y, in screen pixels
  echo "$*" >&"${pointer[1]}"
  local answer
  read -r -t 10 answer <&"${pointer[0]}" || fail "the pointer did not answer to '$*': $(cat "$work/pointer.log")"
  [ "$answer" = done ] || fail "pointer: $answer"
}
pointer move 10 10  # on the desktop, away from where the window will be

# The client's side of the protocol goes to its own log, to see which window
# the box is a dialog of.
# Not through `user`: a function run in the background is a subshell, and
# $! must be the game itself, so that clean-up can end it.
"${as_user_cmd[@]}" env WAYLAND_DEBUG=client "$quendar" >"$work/game.log" 2>"$work/wire.log" &
game_pid=$!

title='Korvel Software - Quendar 2.0'
app_id=example.korvelsoft.Quendar
# "x y width height fullscreen" of the client area of the window named $1.
window() {
  user swaymsg -t get_tree | jq -r --arg name "$1" '.. | objects | select(.name? == $name and .pid?)
    | "\(.rect.x + .window_rect.x) \(.rect.y + .window_rect.y) \(.window_rect.width) \(.window_rect.height) \(.fullscreen_mode)"' |
    head -n 1
}
# The same once two looks a moment apart agree: on a busy machine sway may
# map a window before it has centred it or settled its size.
settled_window() {
  local now again
  now=$(window "$1")
  for _ in $(seq 30); do
    sleep 0.2
    again=$(window "$1")
    [ "$again" = "$now" ] && break
    now=$again
  done
  echo "$now"
}
for _ in $(seq 100); do
  read -r X Y W H _ <<<"$(window "$title")" || true
  [ -n "${X:-}" ] && [ "${W:-0}" -gt 0 ] && break
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its window mapped"
  sleep 0.1
done
[ -n "${X:-}" ] || fail "no window titled '$title'"
read -r X Y W H _ <<<"$(settled_window "$title")"
[ "$W" = 370 ] && [ "$H" = 392 ] || fail "client area ${W}x${H}"
user swaymsg -t get_tree | jq -e --arg id "$app_id" '[.. | objects | select(.app_id? == $id)] | length > 0' \
  >/dev/null || fail "no window with application id $app_id"

mkdir -m 777 "$work/shots"
snap() {
  user grim -c -t ppm "$work/shots/shot.ppm" || fail "grim took no screenshot"
  convert "$work/shots/shot.ppm" -depth 8 "rgb:$work/shot.rgb"
}
# The colour at screen point (x, y) of the last snap, as "r g b".
screen_pixel() {
  od -An -tu1 -j $((($2 * screen_w + $1) * 3)) -N3 "$work/shot.rgb" | xargs
}
pixel() { screen_pixel $((X + $1)) $((Y + $2)); }
# How many pixels of the 16 by 16 square at screen point (x, y) are not "r g b".
other_pixels() {
  convert "$work/shots/shot.ppm" -crop "16x16+$1+$2" +repage -fill white +opaque "rgb(${3// /,})" \
    -fill black -opaque "rgb(${3// /,})" -format '%[fx:round(mean*w*h)]' info:
}
paddle_top="233 0 16" navy="0 0 128" silver="192 192 192" desktop="51 102 153"

# The pointer is drawn over the desktop, so a screenshot can show it.
snap
[ "$(other_pixels 10 10 "$desktop")" -gt 10 ] || fail "no pointer drawn over the desktop"


# A press on the skull does not launch. Done first, well before the first
# flame falls.
# The middle of the white in the window, which is all the skull's; as soon
# as it shows, and quickly, for the skull keeps moving.
skull_middle() {
  user grim -t ppm -g "$X,$Y 370x392" "$work/shots/game.ppm" || fail "grim took no screenshot"
  convert "$work/shots/game.ppm" -fill black +opaque '#FFFFFF' -trim \
    -format '%[fx:w*h] %[fx:round(page.x + w/2)] %[fx:round(page.y + h/2)]' info:
}
for _ in $(seq 50); do
  read -r area sx sy <<<"$(skull_middle)"
  [ "${area%.*}" -ge 1000 ] && break
  sleep 0.1
done
[ "${area%.*}" -ge 1000 ] || fail "no skull drawn"
pointer click $((X + sx)) $((Y + sy))
pointer move 10 10
sleep 0.5
snap
# The skull may have wandered off a still pointer meanwhile, so the ball is
# looked for on the paddle wherever that is.
board=
for x in $(seq 0 265); do
  [ "$(pixel "$x" 362)" = "$paddle_top" ] && { board=$x; break; }
done
[ -n "$board" ] || fail "no paddle after a press on the skull; row 362 from x 0 by 15: $(
  for x in $(seq 0 15 360); do echo -n "[$(pixel "$x" 362)] "; done)"
[ "$(pixel $((board + 53)) 358)" = "$navy" ] || fail "a press on the skull launched the ball"

# The paddle follows the pointer from the moment it comes in over the bare
# window, and over the game the pointer is not drawn.
pointer move $((X + 150)) $((Y + 300))
expect 152 362 "$paddle_top" "paddle at the pointer that entered"
expect 10 362 "$silver" "paddle gone from its first place"
expect 203 358 "$navy" "ball resting on the paddle"
[ "$(other_pixels $((X + 150)) $((Y + 300)) "$silver")" = 0 ] || fail "the pointer is drawn over the game"

# Moving in the window steers too.
pointer move $((X + 40)) $((Y + 300))
expect 42 362 "$paddle_top" "paddle followed the pointer"
expect 160 362 "$silver" "paddle gone from its last place"

# Enter launches.
for _ in 1 2 3; do
  key Return
  snap
  [ "$(pixel 93 358)" = "$silver" ] && break
done
expect 93 358 "$silver" "ball left the paddle"

# Sooner or later the ball is lost (or a flame lands): a box over the game.
box=
for _ in $(seq 600); do
  box=$(window Quendar)
  [ -n "$box" ] && break
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended in flight"
  sleep 0.1
done
[ -n "$box" ] || fail "no box captioned 'Quendar' within 60 s"
box=$(settled_window Quendar)
read -r bx by bw bh _ <<<"$box"
dx=$((bx + bw / 2 - (X + 185))) dy=$((by + bh / 2 - (Y + 196)))
[ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] || fail "box at $bx,$by ${bw}x${bh}, not centred over the game at $X,$Y"
# sway puts every new floating window in the middle of the screen, the game
# too, so the place alone does not show that the box belongs to the game; the
# protocol does.
grep -q 'xdg_toplevel@[0-9]*\.set_parent(xdg_toplevel@' "$work/wire.log" ||
  fail "the box is no dialog of the game window"
for _ in 1 2 3; do
  key Return
  for _ in $(seq 30); do
    [ -z "$(window Quendar)" ] && break 2
    sleep 0.1
  done
done
[ -z "$(window Quendar)" ] || fail "Return did not dismiss the box"

# The compositor's own full-screen request leaves the game at its size.
user swaymsg "[app_id=\"$app_id\"] fullscreen enable" >/dev/null
for _ in $(seq 100); do
  read -r _ _ W H full <<<"$(window "$title")"
  [ "$full" = 0 ] && [ "$W" = 370 ] && [ "$H" = 392 ] && break
  sleep 0.1
done
[ "$full" = 0 ] && [ "$W" = 370 ] && [ "$H" = 392 ] || fail "after full screen: ${W}x${H}, full screen $full"
kill -0 "$game_pid" 2>/dev/null || fail "the game ended on a full-screen request"

# Closing the window ends the program with status 0, within 5 s.
close_game() {
  user swaymsg "[app_id=\"$app_id\"] kill" >/dev/null
  for _ in $(seq 50); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$game_pid" 2>/dev/null; then
    user swaymsg -t get_tree | jq -c '.. | objects | select(.pid?) | {name, app_id, fullscreen_mode}' >&2 || true
    tail -n 30 "$work/wire.log" | sed 's/^/  wire: /' >&2
    fail "still running 5 s after closing$1"
  fi
  status=0
  wait "$game_pid" || status=$?
  game_pid=
  [ "$status" = 0 ] || fail "exit status $status after closing$1"
}
close_game ""

# Qt's own teardown of the connection once hung now and then on a busy
# machine, so a few more fresh starts, each closed once its window is up.
for run in 1 2 3 4 5 6; do
  "${as_user_cmd[@]}" "$quendar" >"$work/game.log" 2>"$work/wire.log" &
  game_pid=$!
  for _ in $(seq 100); do
    [ -n "$(window "$title")" ] && break
    sleep 0.1
  done
  [ -n "$(window "$title")" ] || fail "no window on fresh start $run"
  close_game " on fresh start $run"
done
echo "PASS: play, pointer, box, full screen and close under sway"
