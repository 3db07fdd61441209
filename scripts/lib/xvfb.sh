# Sourced wherever Xvfb is started: by xsession.sh for a script's private
# server, and by tests/x11/xserver.sh for the server the window tests share.
#
# launch_xvfb DIR [Xvfb options...]
#   Starts Xvfb in the background on a display number it picks itself, so
#   that servers side by side never collide. It holds none of the caller's
#   input or output, so that it may outlive the caller without CTest waiting
#   for it; its own words go to DIR/xvfb.log. Sets xvfb_pid. Once the server
#   is up, writes its display number to DIR/display (never a half-written
#   one). Returns 1, with the server's words on stderr, if it is not up
#   within 10 s.
#   The server never resets when its last client leaves: a program that
#   connects while it resets can wait for ever (seen in the benchmarks, where
#   one program after another is started and ended on the same server).
launch_xvfb() {
  local dir=$1 _
  shift
  rm -f "$dir/display" "$dir/display.new"
  Xvfb -displayfd 3 -nolisten tcp -noreset "$@" 3>"$dir/display.new" </dev/null >"$dir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 200); do
    [ -s "$dir/display.new" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ ! -s "$dir/display.new" ]; then
    echo "Xvfb did not start: $(cat "$dir/xvfb.log")" >&2
    return 1
  fi
  mv "$dir/display.new" "$dir/display"
}
