#!/usr/bin/env bash
# The real binary on Wayland beside the Wayland floor, and beside itself on
# X11, in the same minutes: fresh starts, turn about, three rounds.
#
# At rest, under weston's headless back end: the game plus weston against the
# floor plus weston, and against the game plus Xvfb. In flight, under weston's
# X11 back end in a window of the same Xvfb (the headless one takes no input,
# so nothing could launch the ball there), whose display path is weston and
# Xvfb both: the game plus both against the floor plus both.
#
# CPU is the sum over the threads of each process (a compositor with the
# helper programs it started) of /proc/<pid>/task/*/schedstat over wall time.
# At rest: 4 s from 2 s after start. In flight: Enter, then 1.5 s from 0.1 s
# after it (too soon for the ball to be lost), two starts a round. Each figure
# is the median over the rounds.
#
# usage: wayland_cpu.sh GAME FLOOR [RESULTS]
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/wayland.sh"

game=$1
floor=$2
results=${3:-/dev/null}
rounds=3 rest_seconds=4 flight_starts=2 flight_seconds=1.5

start_xvfb -screen 0 1280x1024x24 || exit 1
x_display=$DISPLAY
start_weston 800 600 || exit 1
headless=$WAYLAND_DISPLAY
# weston in a window of the same Xvfb, which passes it the keys xdotool types.
DISPLAY=$x_display weston --backend=x11-backend.so --use-pixman --config="$work/weston.ini" \
  --socket=quendar-x11 --width=800 --height=600 --idle-time=0 >"$work/weston-x11.log" 2>&1 &
weston_x11_pid=$!
trap 'kill "$weston_x11_pid" 2>/dev/null || true; cleanup_wayland' EXIT
for _ in $(seq 200); do
  weston_x11_window=$(sed -n 's/.*x11 output .* window id \([0-9]*\).*/\1/p' "$work/weston-x11.log")
  [ -n "$weston_x11_window" ] && [ -S "$XDG_RUNTIME_DIR/quendar-x11" ] && break
  sleep 0.1
done
[ -n "$weston_x11_window" ] || { echo "weston on X11 did not start" >&2; exit 1; }

source "$(dirname "$0")/process_cpu.sh"

# start PROGRAM x11|weston|weston-x11: sets pid, and server to the display
# path's processes.
start() {
  case $2 in
    x11) env -u WAYLAND_DISPLAY DISPLAY="$x_display" QT_QPA_PLATFORM=xcb "$1" >/dev/null 2>&1 &
      pid=$! server=$xvfb_pid ;;
    weston) env -u DISPLAY WAYLAND_DISPLAY="$headless" "$1" >/dev/null 2>&1 &
      pid=$! server=$compositor_pid ;;
    weston-x11) env -u DISPLAY WAYLAND_DISPLAY=quendar-x11 "$1" >/dev/null 2>&1 &
      pid=$! server="$weston_x11_pid $xvfb_pid" ;;
  esac
  game_pid=$pid  # ended at exit, should this script fail
  sleep 2
  kill -0 "$pid" 2>/dev/null || { echo "$1 did not start on $2" >&2; exit 1; }
  servers=$(for s in $server; do tree "$s"; done)
}
stop() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  game_pid=
}
# Adds to own, total and wall the CPU of the program, of it and the display
# path, and the wall time over $1 seconds.
sample() {
  local p0 s0 t0 p1 s1 t1
  # shellcheck disable=SC2086
  p0=$(cpu_ns "$pid") s0=$(cpu_ns $servers) t0=$(now_ns)
  sleep "$1"
  # shellcheck disable=SC2086
  p1=$(cpu_ns "$pid") s1=$(cpu_ns $servers) t1=$(now_ns)
  own=$((own + p1 - p0)) total=$((total + p1 - p0 + s1 - s0)) wall=$((wall + t1 - t0))
}
press_enter() {  # x11|weston-x11
  local window
  if [ "$1" = x11 ]; then
    window=$(DISPLAY=$x_display timeout 10 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)
  else
    window=$weston_x11_window
    DISPLAY=$x_display xdotool mousemove 400 300
  fi
  DISPLAY=$x_display xdotool windowfocus --sync "$window" key Return
}
report() {  # what name
  echo "$1 $2: $(pct "$own" "$wall") % + display $(pct $((total - own)) "$wall") % = $(pct "$total" "$wall") % of a core"
}

declare -A figures
for run in $(seq "$rounds"); do
  echo "round $run"
  for case in game:weston floor:weston game:x11; do
    name=${case%:*} platform=${case#*:}
    program=$game
    [ "$name" = floor ] && program=$floor
    own=0 total=0 wall=0
    start "$program" "$platform"
    sample "$rest_seconds"
    stop
    report rest "$name on $platform"
    figures[rest.$name.$platform]+="$(pct "$total" "$wall") "
  done
  for name in game floor; do
    program=$game
    [ "$name" = floor ] && program=$floor
    own=0 total=0 wall=0
    for _ in $(seq "$flight_starts"); do
      start "$program" weston-x11
      press_enter weston-x11
      sleep 0.1
      sample "$flight_seconds"
      stop
    done
    report flight "$name on weston-x11"
    figures[flight.$name]+="$(pct "$total" "$wall") "
  done
done

fig() { tr ' ' '\n' <<<"${figures[$1]}" | grep . | median; }
game_rest=$(fig rest.game.weston) floor_rest=$(fig rest.floor.weston) x11_rest=$(fig rest.game.x11)
game_flight=$(fig flight.game) floor_flight=$(fig flight.floor)
{
  echo "wayland.game.rest_pct $game_rest"
  echo "wayland.floor.rest_pct $floor_rest"
  echo "wayland.rest_ratio $(ratio "$game_rest" "$floor_rest")"
  echo "wayland.x11.rest_pct $x11_rest"
  echo "wayland.rest_x11_ratio $(ratio "$game_rest" "$x11_rest")"
  echo "wayland.game.flight_pct $game_flight"
  echo "wayland.floor.flight_pct $floor_flight"
  echo "wayland.flight_ratio $(ratio "$game_flight" "$floor_flight")"
} >>"$results"
