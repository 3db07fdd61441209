#!/usr/bin/env bash
# The real binary's CPU on Wayland beside X11, in the same minutes: at rest
# under weston's headless back end, and in flight under weston's X11 back end
# (the headless one takes no input, so nothing could launch the ball there),
# each against the game straight on the same Xvfb. Fresh starts, turn about.
#
# CPU is the sum over the game's threads of /proc/<pid>/task/*/schedstat over
# wall time. At rest: 8 s from 2 s after start, the median of three starts.
# In flight: Enter, then 1.5 s from 0.1 s after it (too soon for the ball to
# be lost), summed over six starts.
#
# usage: wayland_cpu.sh GAME [RESULTS]
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/wayland.sh"

game=$1
results=${2:-/dev/null}
rest_runs=3 rest_seconds=8 flight_runs=6 flight_seconds=1.5

start_xvfb -screen 0 1024x768x24 || exit 1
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

# Nanoseconds of CPU of every thread of $1 so far.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f\n", s }'; }
now_ns() { date +%s%N; }

start_game() {  # x11|weston|weston-x11; sets game_pid
  case $1 in
    x11) env -u WAYLAND_DISPLAY DISPLAY="$x_display" QT_QPA_PLATFORM=xcb "$game" >/dev/null 2>&1 & ;;
    weston) env -u DISPLAY WAYLAND_DISPLAY="$headless" "$game" >/dev/null 2>&1 & ;;
    weston-x11) env -u DISPLAY WAYLAND_DISPLAY=quendar-x11 "$game" >/dev/null 2>&1 & ;;
  esac
  game_pid=$!
  sleep 2
  kill -0 "$game_pid" 2>/dev/null || { echo "the game did not start on $1" >&2; exit 1; }
}
stop_game() {
  kill "$game_pid" 2>/dev/null || true
  wait "$game_pid" 2>/dev/null || true
  game_pid=
}
# Prints "cpu_ns wall_ns" over $1 seconds of the running game.
sample() {
  local c0 t0 c1 t1
  c0=$(cpu_ns "$game_pid") t0=$(now_ns)
  sleep "$1"
  c1=$(cpu_ns "$game_pid") t1=$(now_ns)
  echo $((c1 - c0)) $((t1 - t0))
}
pct() { awk -v c="$1" -v t="$2" 'BEGIN { printf "%.4f\n", 100 * c / t }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

press_enter() {  # x11|weston-x11
  local window
  if [ "$1" = x11 ]; then
    window=$(DISPLAY=$x_display timeout 10 xdotool search --sync --onlyvisible --pid "$game_pid" | head -n 1)
  else
    window=$weston_x11_window
    DISPLAY=$x_display xdotool mousemove 400 300
  fi
  DISPLAY=$x_display xdotool windowfocus --sync "$window" key Return
}

declare -A rest flight_cpu flight_wall
for platform in x11 weston; do rest[$platform]=; done
for platform in x11 weston-x11; do flight_cpu[$platform]=0 flight_wall[$platform]=0; done

for run in $(seq "$rest_runs"); do
  for platform in x11 weston; do
    start_game "$platform"
    read -r c t <<<"$(sample "$rest_seconds")"
    stop_game
    rest[$platform]+="$(pct "$c" "$t") "
    echo "rest $run $platform: $(pct "$c" "$t") % of a core"
  done
done
for run in $(seq "$flight_runs"); do
  for platform in x11 weston-x11; do
    start_game "$platform"
    press_enter "$platform"
    sleep 0.1
    read -r c t <<<"$(sample "$flight_seconds")"
    stop_game
    flight_cpu[$platform]=$((flight_cpu[$platform] + c))
    flight_wall[$platform]=$((flight_wall[$platform] + t))
    echo "flight $run $platform: $(pct "$c" "$t") % of a core"
  done
done

x11_rest=$(tr ' ' '\n' <<<"${rest[x11]}" | grep . | median)
weston_rest=$(tr ' ' '\n' <<<"${rest[weston]}" | grep . | median)
x11_flight=$(pct "${flight_cpu[x11]}" "${flight_wall[x11]}")
weston_flight=$(pct "${flight_cpu[weston-x11]}" "${flight_wall[weston-x11]}")
{
  echo "wayland.x11.rest_pct $x11_rest"
  echo "wayland.weston.rest_pct $weston_rest"
  echo "wayland.rest_ratio $(awk -v a="$weston_rest" -v b="$x11_rest" 'BEGIN { print a / b }')"
  echo "wayland.x11.flight_pct $x11_flight"
  echo "wayland.weston.flight_pct $weston_flight"
  echo "wayland.flight_ratio $(awk -v a="$weston_flight" -v b="$x11_flight" 'BEGIN { print a / b }')"
} >>"$results"
