# Sourced by the tests that run the game on KWin. Builds on wayland.sh (the
# scratch folder $work, fail, the game ended at exit); KWin, its Xwayland and
# its session bus are ended with them.
#
# start_kwin WIDTH HEIGHT [SCALE]
#   Starts KWin on a virtual framebuffer of WIDTH by HEIGHT logical pixels (at
#   SCALE, 1 if not given), with Xwayland and a session bus of its own, and a
#   settings folder of its own. At a SCALE above 1, X clients draw at it
#   themselves, Plasma's setting for sharp legacy applications: Xwayland's
#   screen is in device pixels. Exports WAYLAND_DISPLAY and DISPLAY for the
#   game, and the variables of a Plasma session; QT_QPA_PLATFORM is unset, as
#   a player has it. Returns 1, with KWin's own words on stderr, if it does
#   not start. Any client may take KWin's screenshots and its fake input,
#   as kwin_cursor and wl_pointer do.
#
# stop_kwin
#   Ends KWin and what it started, so that another can start.
#
# kwin_windows
#   Prints one line a window, fields separated by |: caption, desktop file
#   name, client area "x y width height", frame "x y width height",
#   transient, maximizable, has a frame, X11 (true or false each).
#
# kwin_close CAPTION_PATTERN
#   Asks KWin to close the windows whose caption matches, as its close
#   button does.

source "$(dirname "${BASH_SOURCE[0]}")/wayland.sh"

kwin_group=
kwin_scripts=0

stop_kwin() {
  # The bus, KWin and Xwayland: one process group, started here.
  if [ -n "$kwin_group" ]; then kill -- "-$kwin_group" 2>/dev/null || true; fi
  if [ -n "$compositor_pid" ]; then wait "$compositor_pid" 2>/dev/null || true; fi
  kwin_group='' compositor_pid=''
}

cleanup_kwin() {
  cleanup_wayland
  stop_kwin
}
trap cleanup_kwin EXIT

start_kwin() {
  export XDG_RUNTIME_DIR=$work/kwin-runtime
  rm -rf "$XDG_RUNTIME_DIR" "$work/kwin-home" "$work/bus"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  mkdir -p "$work/kwin-home/.config"
  # Nothing of the caller's own KWin settings may leak in.
  export XDG_CONFIG_HOME=$work/kwin-home/.config
  printf '[Xwayland]\nScale=%s\n' "${3:-1}" >"$XDG_CONFIG_HOME/kwinrc"
  # Debian's binary carries a file capability that a sandbox may refuse to
  # run; a plain copy runs anywhere.
  cp "$(command -v kwin_wayland)" "$work/kwin_wayland"
  setsid bash -c '
    dbus-daemon --session --nofork --print-address=3 3>"$1/bus" &
    for _ in $(seq 100); do [ -s "$1/bus" ] && break; sleep 0.1; done
    export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$1/bus")
    exec env KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 \
      "$1/kwin_wayland" --virtual --xwayland --no-lockscreen --width "$2" --height "$3" \
      --scale "$4" --socket quendar-kwin' bash "$work" "$1" "$2" "${3:-1}" \
    >"$work/compositor.log" 2>&1 </dev/null &
  compositor_pid=$!
  kwin_group=$compositor_pid
  local _ display=
  for _ in $(seq 300); do
    # KWin's own Xwayland, which takes no authority file.
    display=$(pgrep -a -P "$compositor_pid" Xwayland | awk '{ print $3; exit }')
    if [ -S "$XDG_RUNTIME_DIR/quendar-kwin" ] && [ -n "$display" ] && [ -s "$work/bus" ]; then
      export DISPLAY=$display
      unset XAUTHORITY
      xdpyinfo >/dev/null 2>&1 && break
    fi
    kill -0 "$compositor_pid" 2>/dev/null || break
    sleep 0.1
  done
  if ! xdpyinfo >/dev/null 2>&1; then
    echo "KWin did not start: $(tail -n 20 "$work/compositor.log")" >&2
    return 1
  fi
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
  export DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY=quendar-kwin HOME=$work/kwin-home
  export XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=wayland KDE_FULL_SESSION=true
  unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_WAYLAND_DISABLE_WINDOWDECORATION
}

# Runs the KWin script $1 once and prints what it printed, without the
# marker it is given.
kwin_script() {
  local marker=quendar-$((kwin_scripts += 1)) id
  printf 'const marker = "%s";\n%s\n' "$marker" "$1" >"$work/$marker.js"
  id=$(gdbus call --session --dest org.kde.KWin --object-path /Scripting \
    --method org.kde.kwin.Scripting.loadScript "$work/$marker.js" "$marker" | tr -dc 0-9)
  [ -n "$id" ] || return 1
  gdbus call --session --dest org.kde.KWin --object-path "/$id" --method org.kde.kwin.Script.run >/dev/null
  for _ in $(seq 50); do
    grep -q "$marker|end" "$work/compositor.log" && break
    sleep 0.1
  done
  gdbus call --session --dest org.kde.KWin --object-path /Scripting \
    --method org.kde.kwin.Scripting.unloadScript "$marker" >/dev/null || true
  grep -o "$marker|.*" "$work/compositor.log" | grep -v "$marker|end" | cut -d'|' -f2- || true
}

kwin_windows() {
  kwin_script '
const rect = r => [r.x, r.y, r.width, r.height].join(" ");
for (const w of workspace.clientList())
  print([marker, w.caption, w.desktopFileName, rect(w.bufferGeometry), rect(w.frameGeometry),
         w.transient, w.maximizable, !w.noBorder, w.windowId > 0].join("|"));
print(marker + "|end");'
}

kwin_close() {
  kwin_script "
for (const w of workspace.clientList())
  if (/$1/.test(w.caption)) w.closeWindow();
print(marker + '|end');" >/dev/null
}
