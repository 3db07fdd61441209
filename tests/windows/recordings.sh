#!/usr/bin/env bash
# The recordings of tests/recordings/expected.tsv in quendar.exe --play under
# Wine. One that plays runs to its end and says so in the title, and closing
# the window then gives status 0. One that is refused ends with its status,
# names the file and the line on standard error, and no window of the game's
# shows meanwhile.
source "$(dirname "$0")/lib.sh"
table=$(dirname "$0")/../recordings
bash "$table/cases.sh" "$work/cases"

game_windows() { xdotool search --onlyvisible --name "^${game_title}" 2>/dev/null || true; }
[ -z "$(game_windows)" ] || fail "a window of the game's is open already"

while IFS=$'\t' read -r file status message title _; do
  fail_context=$file
  recording=Z:$work/cases/$file
  if [ "$status" = 0 ]; then
    xdotool mousemove 0 0
    "$wine_run" "$QUENDAR_EXE" --play "$recording" >"$work/game.log" 2>&1 &
    game_pid=$!
    wid=$(timeout 20 xdotool search --sync --onlyvisible --name "^${game_title}" | head -n 1) ||
      fail "the window did not appear"
    await_playback 300
    name=$(xdotool getwindowname "$wid")
    [ "$name" = "$title" ] || fail "the title says '$name', wanted '$title'"
    echo "ok   $file: played to its end ('$name')"
    close_game "$file played to its end"
    continue
  fi
  timeout 60 "$wine_run" "$QUENDAR_EXE" --play "$recording" >"$work/out" 2>"$work/err" &
  game_pid=$!
  while kill -0 "$game_pid" 2>/dev/null; do
    [ -z "$(game_windows)" ] || fail "a window opened for a recording it refuses"
    sleep 0.05
  done
  got=0
  wait "$game_pid" || got=$?
  game_pid=
  said=$(head -n 1 "$work/err")
  [ "$got" = "$status" ] || fail "status $got, wanted $status: $(cat "$work/err")"
  [ "$said" = "quendar: '$recording' $message" ] || fail "said '$said', wanted '$message' after the file's name"
  [ ! -s "$work/out" ] || fail "printed on standard output: $(cat "$work/out")"
  echo "ok   $file: refused with status $got, $message"
done < <(grep -v '^#' "$table/expected.tsv")
echo "PASS: every recording played or refused as the table says"
