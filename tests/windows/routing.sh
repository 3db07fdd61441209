#!/usr/bin/env bash
# Keys and the pointer under Wine reach the game as the window routes them. A
# press on the skull or on the resting ball launches nothing, one on the
# bare background does; a move over the paddle steers nothing, one over the
# background does; Left and Right move the paddle with the resting ball, and
# Enter launches it. Every step ends in a state that only the right routing
# gives: a ball launched by mistake stays put when the paddle moves on, and a
# paddle steered by mistake ends elsewhere. The pointer is hidden over the
# game and shown over its title bar.
source "$(dirname "$0")/lib.sh"

# The skull holds still at its place, 58 to 137 by 62 to 142.
still='set Timer2.Enabled 0
set Timer3.Enabled 0
set Timer5.Enabled 0'
paddle="233 0 16"  # its top stripe

# The paddle's left end at LEFT and the ball resting on it (50 to the right).
expect_rest() {
  expect "$1" 362 "$paddle" "$2: the paddle at $1"
  expect $(($1 - 1)) 362 "$silver" "$2: nothing left of the paddle at $1"
  expect $(($1 + 53)) 358 "$navy" "$2: the ball resting on the paddle at $1"
}

start_game "$still"
expect_rest 8 "start"
xdotool windowactivate --sync "$wid"

move 97 100
expect_pointer hidden "over the game"
click
move 61 358
click
xdotool key Right
expect_rest 18 "a press on the skull and one on the ball, then Right"
xdotool key Left
expect_rest 8 "Left"

move 60 370
xdotool key Right
expect_rest 18 "a move over the paddle, then Right"

move 200 300
expect_rest 200 "a move over the background"
click
expect 253 358 "$silver" "a press on the background: the ball flies"

# The title bar is the window manager's, and so is the pointer there.
read -r _ _ title_height _ <<<"$(xprop -id "$wid" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')"
xdotool mousemove --window "$wid" 100 $((-title_height / 2))
expect_pointer shown "over the title bar"
close_game "the ball in flight"

start_game "$still"
expect_rest 8 "start"
xdotool windowactivate --sync "$wid"
xdotool key Return
expect 61 358 "$silver" "Enter: the ball flies"
close_game "the ball in flight"
echo "PASS: routing of presses, moves and keys; the pointer hidden over the game"
