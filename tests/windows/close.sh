#!/usr/bin/env bash
# Closing the game's window through openbox, as its close button does, ends
# the program with status 0 within a second with no box, one box or many
# open. Endings left alone keep opening boxes, each over the last, up to 32
# and no more.
source "$(dirname "$0")/lib.sh"

start_game
close_game "no box"

# The ball drops out at once.
ending='set Angle 90
set OriginX 200
set OriginY 395
set Timer1.Enabled 1'
start_game "$ending"
wait_boxes 1
close_game "one box"

# Then a flame lands on the paddle every 80 ms, fifty times; last the skull
# jumps to the right, once every line before has run.
script=$ending
for _ in $(seq 50); do
  script+=$'\nadvance 80\nset Image2.Left 20\nset Image2.Top 330\nset Image2.Visible 1\nset Timer4.Enabled 1'
done
script+=$'\nadvance 200\nset Image1.Left 250\nset Image1.Top 62\nset Timer2.Enabled 0'
start_game "$script"
wait_boxes 32
expect 260 62 "$black" "the skull where the last line put it"
n=$(boxes | wc -l)
[ "$n" = 32 ] || fail "$n boxes open after fifty-one endings, wanted 32"
close_game "32 boxes"
[ -z "$(boxes)" ] || fail "boxes left on screen after the game ended"
echo "PASS: closing with 0, 1 and 32 boxes open"
