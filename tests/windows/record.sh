#!/usr/bin/env bash
# A game played in quendar.exe --record under Wine, with keys, moves, a
# press, an ending and its box dismissed, replays with status 0 in the Linux
# quendar-replay: every check the recording carries holds. quendar.exe
# --play shows it to the end, whatever keys are pressed meanwhile: the title
# says so, and the paddle stands where the recording's last check has it. A
# recording with a check that fails, or a bad line, ends the playback with
# quendar-replay's statuses (3 and 2) and names the file and line.
#
# Needs NATIVE_REPLAY, the quendar-replay built for this machine.
source "$(dirname "$0")/lib.sh"

recording=$work/game.replay
start_game_with() {
  xdotool mousemove 0 0
  "$wine_run" "$QUENDAR_EXE" "$@" >"$work/game.log" 2>&1 &
  game_pid=$!
  wid=$(await_window "^${game_title}") || fail "the window did not appear"
  scale=1 WIDTH=370
}

start_game_with --record "Z:$recording"
xdotool windowactivate --sync "$wid"
xdotool key Return Right Right
# The paddle to the right, where the ball, off the right wall, the top and
# the left wall, does not come down the first time unless the skull turns it.
move 250 250
move 300 250
for _ in $(seq 600); do
  [ -n "$(boxes)" ] && break
  sleep 0.1
done
[ -n "$(boxes)" ] || fail "no ending within a minute"
xdotool key Left
sleep 0.3
xdotool key Return
wait_boxes 0
move 100 250
close_game "a recording"

[ "$(head -n 1 "$recording")" = "# Quendar recording, format 1, quendar 2.0" ] ||
  fail "the recording starts '$(head -n 1 "$recording")'"
for line in 'key 13' 'key 39' 'mousemove [0-9]* 250' dismiss 'tick Timer1'; do
  grep -qx "$line" "$recording" || fail "no '$line' in the recording"
done
"$NATIVE_REPLAY" "$recording" >"$work/replayed" 2>"$work/replay.err" ||
  fail "quendar-replay: status $?: $(cat "$work/replay.err")"
echo "recorded $(wc -l <"$recording") lines, $(grep -c '^expect' "$recording") checks; all hold in quendar-replay"

# The paddle's place at the recording's last check.
left=$(tail -n 1 "$recording" | sed -n 's/.*"Board":{"Left":\([0-9-]*\),.*/\1/p')
[ -n "$left" ] || fail "the recording does not end with a check"
start_game_with --play "Z:$recording"
xdotool windowactivate --sync "$wid"
xdotool key Left Left Return
ended=
for _ in $(seq 600); do
  case $(xprop -id "$wid" WM_NAME 2>/dev/null) in *" - the recording has ended"*) ended=yes; break ;; esac
  sleep 0.1
done
[ -n "$ended" ] || fail "the playback did not end within a minute"
expect "$left" 362 "233 0 16" "the paddle at the end of the playback"
close_game "a finished playback"

# play_fails STATUS MESSAGE: plays $work/bad.replay and expects it refused.
play_fails() {
  local status=0
  timeout 60 "$wine_run" "$QUENDAR_EXE" --play "Z:$work/bad.replay" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = "$1" ] || fail "playing a bad recording: status $status, wanted $1 ($(cat "$work/err"))"
  grep -qF "quendar: 'Z:$work/bad.replay' line $2" "$work/err" ||
    fail "playing a bad recording: said '$(cat "$work/err")', wanted line $2"
}
# A check soon after the start, with the paddle elsewhere.
head -n 8 "$recording" >"$work/bad.replay"
tail -n 1 "$recording" | sed "s/\"Board\":{\"Left\":[0-9-]*,/\"Board\":{\"Left\":$((left + 1)),/" >>"$work/bad.replay"
play_fails 3 "9: "
head -n 5 "$recording" >"$work/bad.replay"
echo 'tick Timer9' >>"$work/bad.replay"
play_fails 2 "6: unknown timer"
echo "PASS: recorded under Wine, replayed by quendar-replay, played back in the window"
