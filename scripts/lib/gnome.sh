# Sourced by the tests that run the game on GNOME Shell. Builds on wayland.sh
# (the scratch folder $work, fail, the game ended at exit); GNOME Shell, its
# Xwayland and the buses it talks to are ended with them.
#
# gnome_seats_hidden "$0" "$@"
#   GNOME Shell asks logind for its seat where /run/systemd/seats exists; where
#   no systemd runs, none answers. Run first: re-runs the calling script in a
#   private mount namespace with /run/systemd hidden, so the shell takes its
#   stand-in login manager. Returns 1 if that cannot be done.
#
# start_gnome WIDTH HEIGHT
#   Starts GNOME Shell headless on a virtual monitor, with Xwayland, a session
#   bus and a stand-in system bus of its own; waits until it answers on the
#   bus and Xwayland is up. Exports WAYLAND_DISPLAY, DISPLAY and XAUTHORITY
#   for the game, and the variables of a GNOME session; QT_QPA_PLATFORM is
#   unset, as a player has it; sets $gnome_bus to the shell's session bus.
#   Returns 1, with the shell's own words on stderr, if it does not start.
#
# gnome_scale FACTOR
#   Sets the virtual monitor's scale through mutter's display configuration,
#   as the settings panel does; the monitor must be large enough for it
#   (2048 by 1536 for 2). Returns 1 if mutter refuses.

source "$(dirname "${BASH_SOURCE[0]}")/wayland.sh"

gnome_group=
gnome_bus=

cleanup_gnome() {
  cleanup_wayland
  # The buses, the shell, Xwayland and whatever the bus started for it: one
  # process group, started here.
  if [ -n "$gnome_group" ]; then kill -- "-$gnome_group" 2>/dev/null || true; fi
}
trap cleanup_gnome EXIT

gnome_seats_hidden() {
  local script=$1
  shift
  [ -d /run/systemd/seats ] && [ ! -d /run/systemd/system ] || return 0
  [ -z "${QUENDAR_SEATS_HIDDEN:-}" ] || return 0
  unshare -m true 2>/dev/null || return 1
  # The new namespace starts with this scratch folder's clean-up not armed.
  trap - EXIT
  rm -rf "$work"
  exec unshare -m env QUENDAR_SEATS_HIDDEN=1 bash -c \
    'mount -t tmpfs -o mode=755 tmpfs /run/systemd && exec bash "$@"' bash "$script" "$@"
}

start_gnome() {
  local home=$work/gnome-home
  export XDG_RUNTIME_DIR=$work/gnome-runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  mkdir "$home"
  cat >"$work/system-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$work/system-bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/>
  </policy>
</busconfig>
CONF
  # One process group for everything GNOME, so that clean-up ends it all.
  setsid bash -c '
    dbus-daemon --config-file="$1/system-bus.conf" --nofork &
    exec dbus-run-session -- env DBUS_SYSTEM_BUS_ADDRESS="unix:path=$1/system-bus" \
      gnome-shell --headless --wayland --virtual-monitor "$2x$3"' \
    bash "$work" "$1" "$2" \
    >"$work/compositor.log" 2>&1 </dev/null &
  compositor_pid=$!
  gnome_group=$compositor_pid
  export HOME=$home XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland XDG_SESSION_DESKTOP=gnome
  local _ display=
  for _ in $(seq 300); do
    # Xwayland, once up, is the one with its authority file in this runtime folder.
    display=$(pgrep -a Xwayland | awk -v dir="$XDG_RUNTIME_DIR/" '
      { for (i = 1; i < NF; i++) if ($i == "-auth" && index($(i + 1), dir) == 1) { print $3, $(i + 1); exit } }')
    if [ -S "$XDG_RUNTIME_DIR/wayland-0" ] && [ -n "$display" ]; then
      read -r DISPLAY XAUTHORITY <<<"$display"
      export DISPLAY XAUTHORITY
      # An Xwayland that takes the connection but never answers must not
      # hang the caller.
      timeout 10 xdpyinfo >/dev/null 2>&1 && break
    fi
    kill -0 "$compositor_pid" 2>/dev/null || break
    sleep 0.1
  done
  if ! timeout 10 xdpyinfo >/dev/null 2>&1; then
    echo "GNOME Shell did not start: $(tail -n 20 "$work/compositor.log")" >&2
    return 1
  fi
  # The session bus that dbus-run-session gave the shell.
  gnome_bus=$(tr '\0' '\n' <"/proc/$(pgrep -g "$gnome_group" -x gnome-shell | head -n 1)/environ" |
    sed -n 's/^DBUS_SESSION_BUS_ADDRESS=//p')
  export WAYLAND_DISPLAY=wayland-0
  unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_WAYLAND_DISABLE_WINDOWDECORATION
}

gnome_scale() {
  local call=(env DBUS_SESSION_BUS_ADDRESS="$gnome_bus" gdbus call --session --dest org.gnome.Mutter.DisplayConfig
    --object-path /org/gnome/Mutter/DisplayConfig --method)
  local state serial monitor mode
  state=$("${call[@]}" org.gnome.Mutter.DisplayConfig.GetCurrentState) || return 1
  # (serial, [((connector, vendor, product, serial), [(mode id, ...
  read -r serial monitor mode <<<"$(sed -E "s/^\(uint32 ([0-9]+), \[\(\('([^']+)'[^[]*\[\('([^']+)'.*/\1 \2 \3/" <<<"$state")"
  # Method 1: for this session only.
  "${call[@]}" org.gnome.Mutter.DisplayConfig.ApplyMonitorsConfig "$serial" 1 \
    "[(0, 0, $1.0, 0, true, [('$monitor', '$mode', @a{sv} {})])]" '@a{sv} {}' >/dev/null
}
