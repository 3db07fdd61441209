# Sourced by the Windows window tests, which run quendar.exe under Wine in
# the session that session.sh started. The caller sets:
#   QUENDAR_EXE, QUENDAR_WIN_STATE, WINEPREFIX (from CTest) and X11_CLOSE,
#   X11_CURSOR (the host helpers).
#
# start_game [SCRIPT]  starts the game, with SCRIPT as its QUENDAR_TEST_SCRIPT
#                      when given, and waits for its window: sets $wid,
#                      $game_pid and $scale (device pixels a client pixel).
# close_game WHAT      asks openbox to close the window, as its close button
#                      does; fails unless the game ends with status 0 within
#                      a second.
# snap                 a screenshot of the game's client area; pixel X Y is
#                      the colour ("R G B") of client point (x, y) in it, at
#                      the device pixel of that point's top-left corner.
# expect X Y "R G B" WHAT
#                      waits up to 5 s for client point (x, y) to show that
#                      colour.
# boxes                the message boxes open, oldest first.
# wait_boxes N         waits up to 20 s for N boxes.
# move X Y / click     the pointer to client point (x, y) / a left click.
# expect_pointer hidden|shown WHAT
#                      waits up to 5 s for the pointer to look so where it is.
set -euo pipefail
# fail, expect, the scratch folder $work and the cleanup at exit; the session
# itself (Xvfb, openbox) is session.sh's.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/xsession.sh"

if [ -s "$QUENDAR_WIN_STATE/skip" ]; then
  echo "SKIP: $(cat "$QUENDAR_WIN_STATE/skip")"
  exit 77
fi
[ -s "$QUENDAR_WIN_STATE/display" ] || { echo "FAIL: the window tests' session is not running" >&2; exit 1; }
export DISPLAY=":$(cat "$QUENDAR_WIN_STATE/display")"
export QUENDAR_WINE_DISPLAY=$DISPLAY
wine_run=$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/wine-run.sh

silver="192 192 192"
black="0 0 0"
navy="0 0 128"
yellow="255 255 0"

start_game() {
  unset QUENDAR_TEST_SCRIPT
  if [ $# -gt 0 ]; then
    printf '%s\n' "$1" >"$work/script.txt"
    export QUENDAR_TEST_SCRIPT="Z:$work/script.txt"
  fi
  # Well away from the window, so that the pointer steers nothing.
  xdotool mousemove 0 0
  "$wine_run" "$QUENDAR_EXE" >"$work/game.log" 2>&1 &
  game_pid=$!
  unset QUENDAR_TEST_SCRIPT
  wid=
  for _ in $(seq 300); do
    wid=$(xdotool search --onlyvisible --name "^${game_title}\$" 2>/dev/null | head -n 1) && [ -n "$wid" ] && break
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its window appeared"
    sleep 0.05
  done
  [ -n "$wid" ] || fail "the window did not appear"
  eval "$(xdotool getwindowgeometry --shell "$wid")"  # WIDTH, HEIGHT
  scale=$((WIDTH / 370))
  [ "$WIDTH" = $((370 * scale)) ] && [ "$HEIGHT" = $((392 * scale)) ] ||
    fail "client area ${WIDTH}x${HEIGHT}, not a whole multiple of 370x392"
  # Framed by openbox before anything else happens to it.
  await_frame
}

close_game() {
  close_through_wm "$X11_CLOSE" "$1"
  [ "$closed_ms" -le 1000 ] || fail "took $closed_ms ms to end after closing ($1)"
  echo "closed with $1: status 0 in $closed_ms ms"
}

shot=
snap() {
  shot=$work/shot.rgb
  import -window "$wid" -depth 8 "rgb:$shot" 2>/dev/null || fail "no screenshot of the window"
}
pixel() {
  od -An -tu1 -j $(((($2 * scale) * WIDTH + $1 * scale) * 3)) -N3 "$shot" | xargs
}
boxes() {
  local box
  # In the order they were made, which is their window ids'.
  for box in $(xdotool search --onlyvisible --name '^Quendar$' 2>/dev/null | sort -n); do echo "$box"; done
}
wait_boxes() {
  local n=0
  for _ in $(seq 200); do
    n=$(boxes | wc -l)
    [ "$n" = "$1" ] && return 0
    sleep 0.1
  done
  fail "$n boxes open, wanted $1"
}

move() { xdotool mousemove --window "$wid" $(($1 * scale)) $(($2 * scale)); }
click() { xdotool click 1; }

expect_pointer() {
  local got=
  for _ in $(seq 50); do
    got=$("$X11_CURSOR") || fail "could not see the pointer"
    [ "$got" = "$1" ] && return 0
    sleep 0.1
  done
  fail "the pointer is $got $2"
}
