#!/usr/bin/env bash
# Makes docs/screenshot.png: plays the built game for a few seconds in a
# virtual X display (Xvfb), with the ball in flight and a flame falling, and
# captures its window. The skull wanders at random, so each shot differs.
#
# usage: scripts/screenshot.sh [QUENDAR [OUTPUT.png]]
#   QUENDAR defaults to build/shell/quendar (built first if missing),
#   OUTPUT to docs/screenshot.png.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
quendar=${1:-$root/build/shell/quendar}
out=${2:-$root/docs/screenshot.png}

for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || {
    echo "screenshot.sh: $tool is missing; run scripts/install-deps.sh test" >&2
    exit 1
  }
done
if [ $# -eq 0 ] && [ ! -x "$quendar" ]; then
  (cd "$root" && cmake --preset default && cmake --build --preset default --target quendar)
fi
[ -x "$quendar" ] || {
  echo "screenshot.sh: no program at $quendar" >&2
  exit 1
}

# A display of our own, at 96 dpi: the window at its designed 370 by 392.
source "$root/scripts/lib/xsession.sh"
start_xvfb -screen 0 800x600x24 -dpi 96 || exit 1
unset WAYLAND_DISPLAY QT_QPA_PLATFORM QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS

"$quendar" >"$work/game.log" 2>&1 &
game_pid=$!
wid=$(timeout 10 xdotool search --sync --onlyvisible --name '^Korvel Software - Quendar 2.0$' |
  head -n 1) || {
  echo "screenshot.sh: the window did not appear" >&2
  cat "$work/game.log" >&2
  exit 1
}
eval "$(xdotool getwindowgeometry --shell "$wid")" # X Y

# The paddle to the left, under the pointer; the ball rides on it.
xdotool mousemove $((X + 60)) $((Y + 300))
# The skull lets its first flame fall ten seconds after the window opened;
# launch just before, and take the shot while both are under way.
sleep 9.9
xdotool windowfocus --sync "$wid" key Return
sleep 0.6

if xdotool search --onlyvisible --name '^Quendar$' >/dev/null 2>&1; then
  echo "screenshot.sh: the game ended before the shot (a message box is open); run again" >&2
  exit 1
fi
mkdir -p "$(dirname "$out")"
# No time stamps in the file: the same picture gives the same bytes.
import -window "$wid" -strip -define png:exclude-chunks=date,time "$out"
echo "wrote $out ($(identify -format '%wx%h' "$out"))"
