#!/usr/bin/env bash
# End-of-game boxes under Wine and openbox. The ball drops out at once: a box
# captioned "Quendar" opens and has the keyboard, the pointer is hidden over
# it, and the game goes on beneath (the skull wanders) while the ending waits
# (the life bar, set short, is not refilled yet). A flame then lands on the
# paddle: a second box opens over the first, owned by it, and takes the
# keyboard. Return dismisses that one only; its ending's remaining steps run
# then (the flame hidden, the bar refilled), and the keyboard goes back to
# the first box. Return again, and the game has the keyboard.
source "$(dirname "$0")/lib.sh"

start_game 'set Timer3.Enabled 0
set Direction 0
set Panel2.Width 100
set Angle 90
set OriginX 200
set OriginY 395
set Timer1.Enabled 1
advance 1500
set Image2.Left 20
set Image2.Top 330
set Image2.Visible 1
set Timer4.Enabled 1'

active_is() {
  for _ in $(seq 50); do
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "$2 does not have the keyboard"
}

# Where the skull's left edge is: the first black pixel along its row 70,
# above where the boxes open.
skull_left() {
  od -An -tu1 -v -w3 -j $((70 * scale * WIDTH * 3)) -N $((WIDTH * 3)) "$shot" |
    awk '!found && $1 == 0 && $2 == 0 && $3 == 0 { found = NR } END { print found - 1 }'
}

wait_boxes 1
first=$(boxes)
active_is "$first" "the box"
[ "$(xprop -id "$first" WM_TRANSIENT_FOR | sed 's/.*# //')" = "$(printf '0x%x' "$wid")" ] ||
  fail "the box is not the game window's"
xdotool mousemove --window "$first" 20 8
expect_pointer hidden "over the box"

snap
was=$(skull_left)
moved=
for _ in $(seq 50); do
  sleep 0.1
  snap
  [ "$(skull_left)" != "$was" ] && moved=yes && break
done
[ -n "$moved" ] || fail "the skull stays at $was while the box is open"
expect 300 386 "$yellow" "the life bar while the first ending waits"

wait_boxes 2
second=$(boxes | tail -n 1)
[ "$(xprop -id "$second" WM_TRANSIENT_FOR | sed 's/.*# //')" = "$(printf '0x%x' "$first")" ] ||
  fail "the second box is not over the first"
active_is "$second" "the second box"
expect 35 340 "255 0 0" "the flame on the paddle while its ending waits"
expect 300 386 "$yellow" "the life bar while both endings wait"

xdotool key Return
wait_boxes 1
[ "$(boxes)" = "$first" ] || fail "Return closed the first box, not the second"
expect 35 340 "$silver" "the flame once its box is dismissed"
expect 300 386 "$black" "the life bar refilled once the flame's box is dismissed"
active_is "$first" "the first box, once the second is dismissed,"

xdotool key Return
wait_boxes 0
active_is "$wid" "the game, once the boxes are dismissed,"
close_game "no box"
echo "PASS: nested boxes with the game going on beneath them"
