#!/usr/bin/env bash
# Plays the real program briefly in a real X server: the window appears with
# its title and class, Enter launches the ball, the paddle follows the
# pointer, and closing the window ends the program with status 0.
#
# usage: smoke.sh QUENDAR X11_CLOSE
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/xsession.sh"

quendar=$1
x11_close=$2

start_xvfb -screen 0 800x600x24 || fail "no X server"
read -r screen_w screen_h < <(xdotool getdisplaygeometry)

"$quendar" >"$work/game.log" 2>&1 &
game_pid=$!

title='Korvel Software - Quendar 2.0'
wid=$(await_window "^${title}\$") || fail "the window did not appear"
[ "$(xdotool getwindowname "$wid")" = "$title" ] || fail "title is '$(xdotool getwindowname "$wid")'"
xprop -id "$wid" WM_CLASS | grep -q '"Quendar"' || fail "window class: $(xprop -id "$wid" WM_CLASS)"

eval "$(xdotool getwindowgeometry --shell "$wid")"  # X Y WIDTH HEIGHT
[ "$WIDTH" = 370 ] && [ "$HEIGHT" = 392 ] || fail "client area ${WIDTH}x${HEIGHT}"
[ "$X" = $(((screen_w - 370) / 2)) ] && [ "$Y" = $(((screen_h - 392) / 2)) ] ||
  fail "window at $X,$Y, not centred"

shot=$work/shot.rgb
snap() { import -window root -depth 8 "rgb:$shot"; }
# The colour at client point (x, y) of the last snap, as "r g b".
pixel() {
  od -An -tu1 -j $(((($Y + $2) * screen_w + $X + $1) * 3)) -N3 "$shot" | xargs
}
paddle_top="233 0 16" navy="0 0 128" silver="192 192 192"

# The paddle follows the pointer; the resting ball rides on it.
xdotool mousemove $((X + 150)) $((Y + 300))
expect 152 362 "$paddle_top" "paddle at the pointer"
expect 10 362 "$silver" "paddle gone from its first place"
expect 203 358 "$navy" "ball resting on the paddle"

# Enter launches the ball off the paddle.
xdotool windowfocus --sync "$wid"
xdotool key Return
expect 203 358 "$silver" "ball left the paddle"
expect 152 362 "$paddle_top" "paddle stays while the ball flies"

# The paddle follows the pointer while the ball flies.
xdotool mousemove $((X + 40)) $((Y + 300))
expect 42 362 "$paddle_top" "paddle followed the pointer"
expect 160 362 "$silver" "paddle gone from its last place"

# Closing the window ends the program with status 0.
"$x11_close" "$wid" || fail "could not ask the window to close"
await_end 5 closing
[ "$status" = 0 ] || fail "exit status $status after closing"
echo "PASS: window, launch, paddle and close"
