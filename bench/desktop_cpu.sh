#!/usr/bin/env bash
# Whole-system CPU at rest on a desktop's own compositor, software rendering:
# the program's own CPU and the compositor's (with its Xwayland and the
# helpers it started), for the game as that desktop's player gets it, the
# game the other way (native Wayland or Xwayland), the Wayland floor client,
# and the compositor with no client at all. Fresh starts, turn about, three
# rounds; 4 s from 2 s after each start; each figure the median.
#
# usage: desktop_cpu.sh gnome|kwin GAME FLOOR [RESULTS]
set -euo pipefail
desktop=$1
source "$(dirname "$0")/../scripts/lib/$desktop.sh"
if [ "$desktop" = gnome ]; then
  gnome_seats_hidden "$0" "$@" || { echo "no private mount namespace for GNOME Shell" >&2; exit 1; }
fi
game=$2
floor=$3
results=${4:-/dev/null}
rounds=3 rest_seconds=4

case $desktop in
  gnome) start_gnome 1024 768 || exit 1; other=wayland ;;
  kwin) start_kwin 1024 768 || exit 1; other=xcb ;;
esac
source "$(dirname "$0")/process_cpu.sh"

declare -A figures
for run in $(seq "$rounds"); do
  echo "round $run"
  for case in idle game other floor; do
    pid=
    case $case in
      game) "$game" >/dev/null 2>&1 & pid=$! ;;
      other) QT_QPA_PLATFORM=$other "$game" >/dev/null 2>&1 & pid=$! ;;
      floor) env -u DISPLAY "$floor" >/dev/null 2>&1 & pid=$! ;;
    esac
    game_pid=$pid  # ended at exit, should this script fail
    sleep 2
    [ -z "$pid" ] || kill -0 "$pid" 2>/dev/null || { echo "$case did not start" >&2; exit 1; }
    mapfile -t servers < <(tree "$compositor_pid")
    p0=0 p1=0
    [ -z "$pid" ] || p0=$(cpu_ns "$pid")
    s0=$(cpu_ns "${servers[@]}") t0=$(now_ns)
    sleep "$rest_seconds"
    [ -z "$pid" ] || p1=$(cpu_ns "$pid")
    s1=$(cpu_ns "${servers[@]}") t1=$(now_ns)
    if [ -n "$pid" ]; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
    game_pid=
    own=$(pct $((p1 - p0)) $((t1 - t0))) comp=$(pct $((s1 - s0)) $((t1 - t0)))
    echo "  $case: own $own % + $desktop $comp % of a core"
    figures[$case.own]+="$own " figures[$case.compositor]+="$comp "
  done
done

fig() { tr ' ' '\n' <<<"${figures[$1]}" | grep . | median; }
{
  for case in idle game other floor; do
    echo "$desktop.$case.own_pct $(fig "$case.own")"
    echo "$desktop.$case.compositor_pct $(fig "$case.compositor")"
  done
} >>"$results"
