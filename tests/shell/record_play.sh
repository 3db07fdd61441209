#!/usr/bin/env bash
# Recording a live game in the real window under a window manager (openbox),
# and watching it back:
# - SECONDS of random keys, moves and presses with --record, the boxes held a
#   random while and dismissed by key or close box, and a second box over the
#   first; the window closed: status 0, and quendar-replay runs the recording
#   with every check holding;
# - --play of that recording runs to its end in the window, every check
#   holding, and says so in the title; closing it then gives status 0;
# - a recording game killed mid-game leaves a file that replays up to its last
#   line with status 0;
# - --record never writes over an existing file.
#
# usage: record_play.sh QUENDAR QUENDAR_REPLAY X11_CLOSE [SECONDS]
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/xsession.sh"

quendar=$1
replay=$2
x11_close=$3
seconds=${4:-60}
seed=${QUENDAR_RECORD_SEED:-$(date +%s)}
RANDOM=$seed
fail_context="seed $seed"

start_xvfb -screen 0 1280x1024x24 || fail "no X server"
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
start_openbox

now_ms() { date +%s%3N; }
boxes() { xdotool search --onlyvisible --name '^Quendar$' 2>/dev/null || true; }
pick() {
  local words=("$@")
  echo "${words[RANDOM % ${#words[@]}]}"
}

# start_game ARGS...: sets $wid and the client area's corner $X $Y.
start_game() { open_game "$quendar" "$@"; }
end_game() { close_through_wm "$x11_close"; }

# ---- A live game, recorded ----

start_game --record "$work/game.replay"
began=$(now_ms)
most=0 dismissed=0
hold_until=0
# Past SECONDS only while no box has opened over another, for 40 s at most.
while [ $(($(now_ms) - began)) -lt $((seconds * 1000)) ] ||
  { [ "$most" -lt 2 ] && [ $(($(now_ms) - began)) -lt $((seconds * 1000 + 40000)) ]; }; do
  game_running "during play"
  open=($(boxes))
  [ ${#open[@]} -gt "$most" ] && most=${#open[@]}
  if [ ${#open[@]} -gt 0 ]; then
    # Held a random while, up to 12 s, so that flames land beneath it (in
    # the second half, until one has); then the top one goes by key, or any
    # one by its close box.
    hold=$(((RANDOM % 12) * 1000))
    [ $(($(now_ms) - began)) -gt $((seconds * 500)) ] && [ "$most" -lt 2 ] && hold=60000
    [ "$hold_until" = 0 ] && hold_until=$(($(now_ms) + hold))
    if [ "$(now_ms)" -ge "$hold_until" ]; then
      if [ $((RANDOM % 2)) = 0 ]; then
        xdotool windowfocus "${open[-1]}" key "$(pick Return space)" 2>/dev/null || true
      else
        "$x11_close" "${open[RANDOM % ${#open[@]}]}" 2>/dev/null || true
      fi
      dismissed=$((dismissed + 1))
      hold_until=0
    fi
  fi
  # Midway, the paddle stands where flames mostly land, so that one lands
  # beneath the box of another.
  if [ $(($(now_ms) - began)) -gt $((seconds * 500)) ] && [ "$most" -lt 2 ]; then
    xdotool mousemove $((X + 130)) $((Y + 300)) sleep 0.5
    continue
  fi
  batch=(windowfocus "$wid")
  for _ in $(seq 10); do
    case $((RANDOM % 8)) in
      # The pointer may leave the window, over its title bar too; a press
      # lands in the client area only: one on the title bar or the desktop
      # could close the game from the window manager's buttons or menus, or
      # end the window manager.
      0 | 1 | 2) batch+=(mousemove $((X + RANDOM % 420 - 25)) $((Y + RANDOM % 440 - 25))) ;;
      3 | 4 | 5) batch+=(key "$(pick Left Right Left Right Return space Up a)") ;;
      6 | 7) batch+=(mousemove $((X + RANDOM % WIDTH)) $((Y + RANDOM % HEIGHT))
        click "$(pick 1 1 3)") ;;
    esac
    batch+=(sleep 0.0$((RANDOM % 5)))
  done
  xdotool "${batch[@]}" 2>/dev/null || true
done
played=$(($(now_ms) - began))
end_game
lines=$(wc -l <"$work/game.replay")
bytes=$(wc -c <"$work/game.replay")
"$replay" "$work/game.replay" >"$work/replayed" 2>"$work/replay.err" ||
  fail "the recording did not replay: $(cat "$work/replay.err")"
grep -c '^expect' "$work/game.replay" >"$work/checks" || true
echo "recorded $played ms: $lines lines, $bytes bytes, $(cat "$work/checks") checks," \
  "at most $most boxes open at once, $dismissed dismissed; replayed with status 0"
[ "$most" -ge 2 ] || echo "note: no second box opened over the first this time" >&2

# ---- Watched back ----

start_game --play "$work/game.replay"
# As long as the game was recorded, and some.
await_playback $((played / 100 + 300))
end_game
echo "played back to its end with every check holding"

# ---- Killed mid-game ----

start_game --record "$work/killed.replay"
xdotool mousemove --window "$wid" 200 200 key Return sleep 2 key Left Left sleep 1
kill -KILL "$game_pid"
wait "$game_pid" 2>/dev/null || true
game_pid=
"$replay" "$work/killed.replay" >/dev/null 2>"$work/replay.err" ||
  fail "the killed game's recording did not replay: $(cat "$work/replay.err")"
echo "killed mid-game: $(wc -l <"$work/killed.replay") lines kept, replayed with status 0"

# ---- Never over a file ----

status=0
"$quendar" --record "$work/game.replay" >"$work/out" 2>&1 || status=$?
[ "$status" = 2 ] || fail "--record over an existing file: status $status, wanted 2"
grep -q 'exists already' "$work/out" || fail "--record over an existing file said: $(cat "$work/out")"
[ "$(wc -c <"$work/game.replay")" = "$bytes" ] || fail "--record changed an existing file"

echo "PASS: recording and playback in the window"
