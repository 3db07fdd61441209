# Sourced by the scripts and tests that run the game in a private X server.
#
# Sourcing it makes a scratch folder $work, removed at exit together with the
# game ($game_pid, once the caller sets it) and the X server.
#
# start_xvfb [Xvfb options...]
#   Starts a private Xvfb (launch_xvfb in xvfb.sh), ended at exit, and waits
#   until it is up; exports DISPLAY and clears what would send Qt to another
#   display. Returns 1, with the server's own words on stderr, if it does not
#   start. Under CTest, where QUENDAR_TEST_DISPLAY_FILE names the shared test
#   server's display file (tests/x11/xserver.sh), it uses that server instead
#   (1600 by 1200 at 96 dpi) and ignores the options.
#
# start_openbox
#   Starts the openbox window manager on $DISPLAY, ended at exit (a shared
#   server is left without a window manager, as found), and waits until it
#   has taken the screen; fails if it does not.
#
# fail MESSAGE
#   Says what went wrong, and what the game printed, and exits 1. Set
#   $fail_context to add to the first line (a seed, say).
#
# expect X Y "R G B" WHAT
#   Waits up to 5 s until client point (x, y) shows that colour, taking fresh
#   shots; fails naming WHAT if it does not. The caller defines snap (take a
#   shot) and pixel X Y (a client point's colour in the last shot).
#
# await_window PATTERN
#   Prints the id of a visible window whose name matches PATTERN once there
#   is one. Returns 1, saying why on stderr, if the game ($game_pid, where
#   set) ends first or none comes within a minute: a loaded machine can take
#   many seconds to start Qt or Wine, and only a hang takes a minute.
#
# await_end SECONDS WHAT
#   Waits up to SECONDS for the game ($game_pid) to end after WHAT (asked to
#   close, a signal...) and sets $status to its exit status; fails, naming
#   WHAT, if it is still running then.
#
# open_game COMMAND...
#   Starts the game and waits for its window, found by $game_title; sets
#   $game_pid, $wid and the window's place and size ($X $Y $WIDTH $HEIGHT).
#
# game_running WHEN
#   Fails, saying "the game ended WHEN" and with what status, unless the game
#   is still running.
#
# await_frame
#   Waits until the window manager has framed $wid; fails if it does not.
#
# close_through_wm X11_CLOSE [WHAT]
#   Closes $wid as a player would, through the window manager; fails unless
#   the game ends within 5 s with status 0 (if it does not, the failure
#   shows its threads' stacks). Sets $closed_ms to the time it took.
#
# await_playback TENTHS
#   Waits up to TENTHS tenths of a second for the title of $wid to say that
#   the recording being played has ended; fails at once if it says that the
#   playback stopped, or if the game ends.

source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

work=$(mktemp -d)
game_pid=
xvfb_pid=
wm_pid=
fail_context=

cleanup() {
  if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
  if [ -n "$wm_pid" ]; then
    kill "$wm_pid" 2>/dev/null || true
    wait "$wm_pid" 2>/dev/null || true
    xprop -root -remove _NET_SUPPORTING_WM_CHECK 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL${fail_context:+ ($fail_context)}: $*" >&2
  if [ -s "$work/game.log" ]; then sed 's/^/  quendar: /' "$work/game.log" >&2; fi
  exit 1
}

start_xvfb() {
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
  if [ -n "${QUENDAR_TEST_DISPLAY_FILE:-}" ]; then
    if [ ! -s "$QUENDAR_TEST_DISPLAY_FILE" ]; then
      echo "the shared test X server is not running ($QUENDAR_TEST_DISPLAY_FILE is missing)" >&2
      return 1
    fi
    export DISPLAY=":$(head -n 1 "$QUENDAR_TEST_DISPLAY_FILE")"
    return 0
  fi
  launch_xvfb "$work" "$@" || return 1
  export DISPLAY=":$(head -n 1 "$work/display")"
}

expect() {  # expect X Y "R G B" what
  local got
  for _ in $(seq 50); do
    snap
    got=$(pixel "$1" "$2")
    [ "$got" = "$3" ] && return 0
    sleep 0.1
  done
  fail "$4: at ($1, $2) found '$got', wanted '$3'"
}

game_title='Korvel Software - Quendar 2.0'

await_end() {
  local _
  for _ in $(seq $(($1 * 50))); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.02
  done
  kill -0 "$game_pid" 2>/dev/null && fail "still running $1 s after $2"
  status=0
  wait "$game_pid" || status=$?
  game_pid=
}

await_window() {
  local id _
  for _ in $(seq 600); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    if [ -n "$game_pid" ] && ! kill -0 "$game_pid" 2>/dev/null; then
      echo "the game ended before its window appeared" >&2
      return 1
    fi
    sleep 0.1
  done
  echo "no window named '$1' within a minute" >&2
  return 1
}

open_game() {
  "$@" >"$work/game.log" 2>&1 &
  game_pid=$!
  wid=$(await_window "^${game_title}") || fail "the window did not appear"
  # From the server: under a reparenting window manager xdotool counts the
  # frame's offset twice (20 px too low under openbox).
  eval "$(xwininfo -id "$wid" | awk '
    /Absolute upper-left X:/ { print "X=" $NF }
    /Absolute upper-left Y:/ { print "Y=" $NF }
    /^ *Width:/ { print "WIDTH=" $NF }
    /^ *Height:/ { print "HEIGHT=" $NF }')"
}

game_running() {
  kill -0 "$game_pid" 2>/dev/null && return 0
  local status=0
  wait "$game_pid" || status=$?
  game_pid=
  fail "the game ended $1, with status $status"
}

await_frame() {
  for _ in $(seq 100); do
    xprop -id "$wid" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '=' && return 0
    sleep 0.05
  done
  fail "the window manager did not frame the window"
}

close_through_wm() {
  local began status=0 what=${2:+ ($2)}
  began=$(date +%s%3N)
  "$1" --wm "$wid" || fail "could not ask the window manager to close the window$what"
  for _ in $(seq 250); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.02
  done
  closed_ms=$(($(date +%s%3N) - began))
  if kill -0 "$game_pid" 2>/dev/null; then
    # Where it is stuck, for whoever reads the failure.
    if command -v gdb >/dev/null; then
      timeout 60 gdb -p "$game_pid" -batch -ex 'thread apply all bt' 2>&1 |
        grep -E '^(Thread|#)' | sed 's/^/  stack: /' >&2 || true
    fi
    fail "still running 5 s after the window was closed$what"
  fi
  wait "$game_pid" || status=$?
  game_pid=
  [ "$status" = 0 ] || fail "exit status $status after the window was closed$what"
}

await_playback() {
  local name=
  for _ in $(seq "$1"); do
    name=$(xdotool getwindowname "$wid" 2>/dev/null || true)
    case $name in
      *"has ended") return 0 ;;
      *"stopped"*) fail "the playback stopped: $name" ;;
    esac
    game_running "during playback"
    sleep 0.1
  done
  fail "the playback did not end within $(($1 / 10)) s (title '$name')"
}

start_openbox() {
  openbox --sm-disable --config-file /etc/xdg/openbox/rc.xml >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$wm_pid" 2>/dev/null || fail "openbox did not start: $(cat "$work/openbox.log")"
    sleep 0.1
  done
  fail "openbox did not take the screen"
}
