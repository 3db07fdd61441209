# Sourced by the tests and scripts that run the game under a real Wayland
# compositor. Builds on xsession.sh: the scratch folder $work, fail, and the
# game ($game_pid) ended at exit; the compositor is ended with them.
#
# start_weston WIDTH HEIGHT [BACKEND]
#   Starts weston on its headless back end (or BACKEND, such as
#   x11-backend.so in the X server of $DISPLAY) with the pixman renderer and its
#   debug extension (screenshots, scene graph), in a runtime folder of its
#   own; waits until clients can connect; exports WAYLAND_DISPLAY and sends Qt
#   there. Returns 1, with weston's own words on stderr, if it does not start.
#
# start_sway WIDTH HEIGHT
#   The same for sway on wlroots' headless back end. sway refuses to run as
#   root, so as root it runs as the unprivileged user $as_user (nobody), and
#   so must every client that talks to it: prefix those with "${as_user_cmd[@]}".
#   Exports SWAYSOCK too.
#
# weston_scene
#   Prints weston's scene graph (windows with title, application id, place).
#
# pointer_at PROBE X Y WANT
#   Moves the pointer to X,Y of the screen and waits up to 5 s until it shows
#   as WANT there, "hidden" or "shown", as the helper PROBE (x11_cursor,
#   kwin_cursor) sees it. Returns 1, saying what it showed, if it does not.
#   The pointer moved is the X server's (Xwayland's, under a compositor),
#   unless the caller sets pointer_mover to another command that takes X Y.
#
# paddle_in_blocks WID
#   Whether the game's X window WID, drawn at 2x with its paddle at rest,
#   shows the paddle crisp: each picture pixel a 2 by 2 block of device
#   pixels. Returns 1, saying what it found, if not.

source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"

compositor_pid=
pointer_mover=(xdotool mousemove)
as_user_cmd=()
as_user=

cleanup_wayland() {
  if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
  game_pid=
  if [ -n "$compositor_pid" ]; then
    kill "$compositor_pid" 2>/dev/null || true
    wait "$compositor_pid" 2>/dev/null || true
  fi
  cleanup
}
trap cleanup_wayland EXIT

# Waits until $1 exists, while $compositor_pid lives; 20 s at most, since a
# loaded machine can be slow to start a compositor.
wait_for_socket() {
  local _
  for _ in $(seq 200); do
    [ -S "$1" ] && return 0
    kill -0 "$compositor_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

wayland_env() {
  export WAYLAND_DISPLAY=$1 QT_QPA_PLATFORM=wayland
  unset DISPLAY QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_WAYLAND_DISABLE_WINDOWDECORATION
}

start_weston() {
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  # No fades: a screenshot shows the windows as they are.
  cat >"$work/weston.ini" <<'INI'
[shell]
animation=none
close-animation=none
startup-animation=none
focus-animation=none
INI
  weston --backend="${3:-headless-backend.so}" --use-pixman --debug --config="$work/weston.ini" \
    --socket=quendar --width="$1" --height="$2" --idle-time=0 \
    >"$work/compositor.log" 2>&1 &
  compositor_pid=$!
  if ! wait_for_socket "$XDG_RUNTIME_DIR/quendar"; then
    echo "weston did not start: $(tail -n 20 "$work/compositor.log")" >&2
    return 1
  fi
  wayland_env quendar
}

weston_scene() {
  timeout 10 weston-debug scene-graph 2>/dev/null
}

start_sway() {
  if [ "$(id -u)" -eq 0 ]; then
    as_user=nobody
    as_user_cmd=(setpriv "--reuid=$as_user" "--regid=$(id -g "$as_user")" --clear-groups)
    # Everything the user must reach: the scratch folder and the runtime one.
    chmod 755 "$work"
  fi
  export XDG_RUNTIME_DIR=$work/sway-runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  [ -z "$as_user" ] || chown "$as_user:" "$XDG_RUNTIME_DIR"
  cat >"$work/sway.conf" <<CONF
output HEADLESS-1 resolution ${1}x${2} position 0 0 background #336699 solid_color
CONF
  chmod 644 "$work/sway.conf"
  # A bare environment: nothing of the caller's session may leak into sway.
  env -i PATH="$PATH" HOME="$XDG_RUNTIME_DIR" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    "${as_user_cmd[@]}" sway -c "$work/sway.conf" >"$work/compositor.log" 2>&1 &
  compositor_pid=$!
  local _ display= ipc=
  for _ in $(seq 200); do
    display=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -type s -name 'wayland-*' -printf '%f\n' | head -n 1)
    ipc=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -type s -name 'sway-ipc.*.sock' | head -n 1)
    [ -n "$display" ] && [ -n "$ipc" ] && break
    kill -0 "$compositor_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$display" ] || [ -z "$ipc" ]; then
    echo "sway did not start: $(tail -n 20 "$work/compositor.log")" >&2
    return 1
  fi
  export SWAYSOCK=$ipc
  wayland_env "$display"
}

pointer_at() {
  local got='' _
  "${pointer_mover[@]}" "$2" "$3" || return 1
  for _ in $(seq 50); do
    got=$("$1") || return 1
    [ "$got" = "$4" ] && return 0
    sleep 0.1
  done
  echo "the pointer at $2,$3 is $got" >&2
  return 1
}

paddle_in_blocks() {
  # The rows of the paddle, at rest at (8, 362): sampled down to one pixel in
  # four and back up, a crisp picture is unchanged.
  local band=$work/band.png differing _
  for _ in $(seq 50); do
    import -window "$1" -crop 740x16+0+724 +repage "$band"
    [ "$(identify -format %k "$band")" -gt 1 ] && break
    sleep 0.1
  done
  if [ "$(identify -format %k "$band")" -le 1 ]; then
    echo "no paddle drawn at 2x" >&2
    return 1
  fi
  convert "$band" -sample 50% -sample 200% "$work/blocks.png"
  differing=$(compare -metric AE "$band" "$work/blocks.png" null: 2>&1) || true
  [ "$differing" = 0 ] && return 0
  echo "at 2x $differing device pixels of the paddle's rows are not in 2 by 2 blocks" >&2
  return 1
}
