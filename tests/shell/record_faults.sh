#!/usr/bin/env bash
# How a game recorded with --record in the real window (under openbox) can
# end other than by closing it, and what each leaves:
# - SIGTERM, SIGINT, SIGHUP: the game closes as closing the window does, with
#   128 + the signal; the file gains its closing check, and replays;
# - a file system that fills up (bash's ulimit -f, in KiB): the game plays
#   on, says once how many lines the file keeps, and ends with status 4 when
#   closed; the file holds exactly those lines, whole, and replays;
# - no display: status 1, one line naming the display, and no file.
#
# usage: record_faults.sh QUENDAR QUENDAR_REPLAY X11_CLOSE
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/xsession.sh"

quendar=$1
replay=$2
x11_close=$3

start_xvfb -screen 0 1280x1024x24 || fail "no X server"
start_openbox
nobody=99
while [ -e "/tmp/.X11-unix/X$nobody" ] || [ -e "/tmp/.X$nobody-lock" ]; do nobody=$((nobody + 1)); done

# A second of keys and moves that launch nothing, so that no ending comes.
play() {
  local i
  for i in 1 2 3 4 5; do
    xdotool mousemove --window "$wid" $((60 * i)) 250 key --window "$wid" Left Right Right sleep 0.2
  done
}
# The recording ends with a newline and replays with status 0.
replays() {
  [ "$(tail -c 1 "$1" | od -An -tx1 | tr -d ' ')" = 0a ] || fail "the recording does not end with a newline"
  local got=0
  "$replay" "$1" >/dev/null 2>"$work/replay.err" || got=$?
  [ "$got" = 0 ] || fail "the recording replays with status $got: $(head -n 1 "$work/replay.err")"
}

# how | what ends it | status
cases=(
  "SIGTERM|TERM|143"
  "SIGINT|INT|130"
  "SIGHUP|HUP|129"
  "a full file system|ulimit -f 4|4"
  "no display|DISPLAY=:$nobody|1"
)
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r how what want <<<"$c"
  fail_context=$how
  n=$((n + 1))
  file=$work/game$n.replay
  case $what in
    TERM | INT | HUP)
      open_game "$quendar" --record "$file"
      play
      game_running "before the signal"
      # Lines go out at least every 150 ms: the file now holds the play
      # but no check, since nothing has ended yet.
      sleep 0.5
      before=$(grep -c '^expect ' "$file" || true)
      kill -s "$what" "$game_pid"
      await_end 10 "SIG$what"
      [ "$status" = "$want" ] || fail "status $status, wanted $want"
      [ "$before" = 0 ] || fail "a check in the recording before the signal"
      tail -n 1 "$file" | grep -q '^expect {"t":' || fail "the last line is '$(tail -n 1 "$file")', not the closing check"
      replays "$file"
      echo "ok   $how: status $status, $(wc -l <"$file") lines ending with the closing check, which replay"
      ;;
    ulimit*)
      open_game bash -c "$what && exec \"\$0\" --record \"\$1\"" "$quendar" "$file"
      for _ in $(seq 20); do
        grep -q 'cannot write' "$work/game.log" && break
        game_running "while the file filled up"
        play
      done
      grep -q 'cannot write' "$work/game.log" || fail "the file never filled up"
      # Plays on, unrecorded.
      play
      game_running "after the file filled up"
      "$x11_close" --wm "$wid" || fail "could not ask the window manager to close the window"
      await_end 10 "closing the window"
      [ "$status" = "$want" ] || fail "status $status, wanted $want"
      [ "$(wc -l <"$work/game.log")" = 1 ] || fail "said more than one line"
      kept=$(sed -n "s/^quendar: cannot write the recording '.*': File too large; it keeps its first \([0-9]*\) lines, which replay$/\1/p" "$work/game.log")
      [ -n "$kept" ] || fail "said '$(cat "$work/game.log")'"
      [ "$(wc -l <"$file")" = "$kept" ] || fail "the file holds $(wc -l <"$file") lines, not the $kept said"
      [ "$(wc -c <"$file")" -le 4096 ] || fail "the file grew past the limit"
      replays "$file"
      echo "ok   $how ($what): status $status, $kept lines kept ($(wc -c <"$file") bytes), which replay"
      ;;
    DISPLAY=*)
      status=0
      env "$what" "$quendar" --record "$file" >"$work/out" 2>"$work/err" || status=$?
      [ "$status" = "$want" ] || fail "status $status, wanted $want: $(cat "$work/err")"
      [ "$(wc -l <"$work/err")" = 1 ] || fail "not one line on standard error: $(cat "$work/err")"
      grep -qF "\":$nobody\"" "$work/err" || fail "the line does not name the display: $(cat "$work/err")"
      [ ! -e "$file" ] || fail "left the recording behind"
      echo "ok   $how: status $status, no file left: $(cat "$work/err")"
      ;;
  esac
done
echo "PASS: every way a recording game ends leaves what it should"
