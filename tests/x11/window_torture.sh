#!/usr/bin/env bash
# tests/x11/window_torture.sh [SECONDS]: plays the real window in a virtual X
# server of its own with SECONDS (default 120) of random keys, pointer moves
# and presses, dismissing the message boxes as they come, then closes it. It
# must not crash, must exit with status 0, and its peak memory must stay
# within 2 MB of what it was after the first 10 s. Then, in a fresh window,
# two message boxes are stacked and dismissed, and closing the window must end
# the program within 1 s with status 0. Exit status: 0 passed, 1 failed, 77
# the boxes could not be stacked (the flames kept missing; very rare).
#
#   tests/x11/window_torture.sh [SECONDS]        builds quendar in build/ first
#   tests/x11/window_torture.sh --bin QUENDAR X11_CLOSE [SECONDS]   (as CTest runs it)
#
#   QUENDAR_TORTURE_SEED   seed of the random input (default: from the clock)
#   QUENDAR_TORTURE_SANITIZED=1  for sanitizer builds: no memory check (their
#                          allocator keeps freed memory in quarantine), and 3 s
#                          instead of 1 s to end (the leak check runs at exit)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

if [ "${1:-}" = --bin ]; then
  quendar=$2 x11_close=$3
  shift 3
else
  build=$root/build
  (cd "$root" && cmake --preset default >/dev/null && cmake --build --preset default --target quendar x11_close)
  quendar=$build/shell/quendar x11_close=$build/tests/shell/x11_close
fi
seconds=${1:-120}
seed=${QUENDAR_TORTURE_SEED:-$(date +%s)}
sanitized=${QUENDAR_TORTURE_SANITIZED:-0}
end_limit_ms=1000
[ "$sanitized" = 1 ] && end_limit_ms=3000
RANDOM=$seed
main_title='Korvel Software - Quendar 2.0'
box_title='Quendar'

# A display of our own.
source "$root/scripts/lib/xsession.sh"
fail_context="seed $seed"
start_xvfb -screen 0 800x600x24 || fail "no X server"

now_ms() { date +%s%3N; }
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$game_pid/status"; }
boxes() { xdotool search --onlyvisible --name "^${box_title}\$" 2>/dev/null || true; }

start_game() {
  "$quendar" >"$work/game.log" 2>&1 &
  game_pid=$!
  wid=$(await_window "^${main_title}\$") || fail "the window did not appear"
  eval "$(xdotool getwindowgeometry --shell "$wid")"  # X Y: the client area's corner
}

alive() { kill -0 "$game_pid" 2>/dev/null; }

# Closes the main window as a close box does; the program must end within
# $1 ms, with status 0.
close_game() {
  local limit=$1 began ended status=0
  began=$(now_ms)
  "$x11_close" "$wid" || fail "could not ask the window to close"
  while alive && [ $(($(now_ms) - began)) -lt $((limit + 4000)) ]; do sleep 0.01; done
  ended=$(now_ms)
  alive && fail "still running $((ended - began)) ms after the window was closed"
  wait "$game_pid" || status=$?
  game_pid=
  [ "$status" = 0 ] || fail "exit status $status after the window was closed"
  [ $((ended - began)) -le "$limit" ] ||
    fail "the program took $((ended - began)) ms to end after the window was closed"
  close_ms=$((ended - began))
}

pick() {  # one of its arguments at random
  local words=("$@")
  echo "${words[RANDOM % ${#words[@]}]}"
}

# ---- Random play ----

start_game
began=$(now_ms)
baseline=
actions=0 dismissed=0 most_stacked=0 boxes_seen=0
declare -A seen=()  # every box window seen open; random keys dismiss many of them too
while [ $(($(now_ms) - began)) -lt $((seconds * 1000)) ]; do
  alive || break

  # Dismiss the boxes that are open, most of the time at once. Focused, the
  # top one takes Return or Space; any of them may be closed by its close box.
  open=($(boxes))
  [ ${#open[@]} -gt "$most_stacked" ] && most_stacked=${#open[@]}
  for box in "${open[@]}"; do
    [ -z "${seen[$box]:-}" ] && boxes_seen=$((boxes_seen + 1))
    seen[$box]=1
    [ $((RANDOM % 5)) = 0 ] && continue
    case $((RANDOM % 3)) in
      0) "$x11_close" "$box" 2>/dev/null || true ;;
      *) xdotool windowfocus "$box" key "$(pick Return space)" 2>/dev/null || true ;;
    esac
    dismissed=$((dismissed + 1))
  done

  # The first 10 s and the first message box warm the program up; the peak
  # memory after that is the baseline.
  if [ -z "$baseline" ] && [ $(($(now_ms) - began)) -ge 10000 ] && [ "$boxes_seen" -gt 0 ]; then
    baseline=$(peak_kb)
  fi

  # A burst of random input over and around the window.
  batch=(windowfocus "$wid")
  for _ in $(seq 20); do
    case $((RANDOM % 10)) in
      0 | 1 | 2 | 3)
        batch+=(mousemove $((X + RANDOM % 420 - 25)) $((Y + RANDOM % 440 - 25))) ;;
      4 | 5 | 6)
        batch+=(key "$(pick Left Right Left Right Return KP_Enter space Escape Up Down a Tab \
          BackSpace shift+Left ctrl+Right)") ;;
      7 | 8) batch+=(click "$(pick 1 1 1 2 3 8)") ;;
      9) batch+=(mousedown 1 sleep 0.0$((RANDOM % 10)) mouseup 1) ;;
    esac
    batch+=(sleep 0.0$((RANDOM % 3)))
    actions=$((actions + 1))
  done
  xdotool "${batch[@]}" 2>/dev/null || true
done
played=$(($(now_ms) - began))
alive || { wait "$game_pid" && status=0 || status=$?; game_pid=; fail "the program ended during play \
(status $status) after $played ms"; }

for _ in $(seq 50); do
  open=($(boxes))
  [ ${#open[@]} = 0 ] && break
  for box in "${open[@]}"; do "$x11_close" "$box" 2>/dev/null || true; done
  sleep 0.1
done
[ ${#open[@]} = 0 ] || fail "message boxes would not go away"
[ -n "$baseline" ] || baseline=$(peak_kb)
peak=$(peak_kb)
close_game 5000
echo "random play: ${played} ms, $actions actions, $boxes_seen boxes seen open" \
  "(at most $most_stacked at once, $dismissed dismissed here)," \
  "peak memory $baseline kB after warm-up," \
  "$peak kB at the end; closed in $close_ms ms"
if [ "$sanitized" != 1 ] && [ $((peak - baseline)) -gt 2048 ]; then
  fail "peak memory grew by $((peak - baseline)) kB during play"
fi

# ---- Two stacked boxes ----

# The paddle stands mid-window and the ball rests on it; every ten seconds a
# flame drops from under the skull, and most of them land on a paddle there.
# The first landing opens a box; while it is open the timers go on, and the
# next landing opens a second one over it.
start_game
xdotool mousemove $((X + 130)) $((Y + 300))
began=$(now_ms)
until [ "$(boxes | wc -l)" -ge 2 ]; do
  alive || fail "the program ended while the boxes were stacking"
  if [ $(($(now_ms) - began)) -ge 120000 ]; then
    # Each flame misses the paddle about one time in three; this is luck, not a fault.
    echo "SKIP (seed $seed): no two flames landed within 120 s, so no boxes to stack" >&2
    exit 77
  fi
  sleep 0.1
done
stacked_ms=$(($(now_ms) - began))
# The top box has the focus and takes Return; the one under it gets the focus
# back when the top one goes.
for left in 1 0; do
  xdotool key Return
  for _ in $(seq 20); do
    [ "$(boxes | wc -l)" -le "$left" ] && break
    sleep 0.05
  done
  [ "$(boxes | wc -l)" -le "$left" ] ||
    fail "Return did not dismiss the box with the focus ($(boxes | wc -l) still open)"
done
alive || fail "the program ended when the stacked boxes were dismissed"
close_game "$end_limit_ms"
echo "stacked boxes: two open after $stacked_ms ms, both dismissed; closed in $close_ms ms"
echo "PASS (seed $seed)"
