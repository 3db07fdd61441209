# Sourced by the scripts and tests that run the game in a private X server.
#
# start_xvfb DIR [Xvfb options...]
#   Starts Xvfb on a display number it picks itself, so that runs side by side
#   never collide; waits until it is up; exports DISPLAY and sets XVFB_PID for
#   the caller to kill. Clears what would send Qt to another display. Returns
#   1, with the server's own words on stderr, if it does not start.
start_xvfb() {
  local dir=$1
  shift
  Xvfb -displayfd 3 -nolisten tcp "$@" 3>"$dir/display" 2>"$dir/xvfb.log" &
  XVFB_PID=$!
  local _
  for _ in $(seq 100); do
    [ -s "$dir/display" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  if [ ! -s "$dir/display" ]; then
    echo "Xvfb did not start: $(cat "$dir/xvfb.log")" >&2
    return 1
  fi
  export DISPLAY=":$(head -n 1 "$dir/display")"
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
}
