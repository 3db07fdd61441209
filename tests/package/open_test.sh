#!/usr/bin/env bash
# A recording opens from the desktop as a player opens it. The .deb is
# unpacked into a root of the test's own, which the desktop's search paths
# (XDG_DATA_DIRS, PATH) name first, and the caches that the packages'
# triggers make on a system are made there by the same tools. Then:
# - xdg-mime (on a plain desktop, and on GNOME through gio) knows a recording
#   by its name, and renamed by its first line; a plain script named .replay
#   is a recording by its name;
# - the game's launcher is the default application for the type;
# - in a private X server with a window manager, the desktop's own openers
#   (gio open, xdg-open) start the game playing the recording, and it plays
#   to its end with every check holding; so does `quendar file://URI`;
# - a damaged recording opened so, with no terminal to tell, is refused in a
#   box, with the words `quendar --play` has for it.
#
# usage: open_test.sh DEB_DIR X11_CLOSE APP_ID TYPE VERSION
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/xsession.sh"
debs=("$1"/quendar_*.deb)
x11_close=$2 app_id=$3 type=$4 version=$5
[ -f "${debs[0]}" ] || fail "no .deb in $1"

root=$work/root
dpkg-deb -x "${debs[0]}" "$root"
share=$root/usr/share
export XDG_DATA_DIRS=$share:/usr/share
# Nothing of this machine's user or its settings.
export XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config XDG_CONFIG_DIRS=$work/etc-xdg
export PATH=$root/usr/games:$PATH
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CONFIG_DIRS"

# quiet TOOL ARGS...: runs a tool that must say nothing.
quiet() {
  local out
  out=$("$@" 2>&1) || fail "$*: status $?: $out"
  [ -z "$out" ] || fail "$*: $out"
}
quiet update-mime-database "$share/mime"
quiet update-desktop-database "$share/applications"

# ---- Known for what it is ----

recording=$work/recording.replay
bash "$(dirname "$0")/../lib/short_recording.sh" "$root/usr/games/quendar-replay" "$version" "$recording"
cp "$recording" "$work/renamed.txt"
cp "$recording" "$work/renamed"
printf 'seed 1\nkey 13\nadvance 500\n' >"$work/script.replay"

# file|desktop|type: the type xdg-mime finds on that desktop. GNOME's gio, as
# the shared MIME database specifies, goes by a known extension before the
# content; a plain desktop's mimetype command looks at the content first.
fail_count=0
while IFS='|' read -r file desktop want; do
  got=$(env ${desktop:+XDG_CURRENT_DESKTOP=$desktop} xdg-mime query filetype "$work/$file" 2>&1) || true
  if [ "$got" != "$want" ]; then
    echo "FAIL: xdg-mime query filetype $file${desktop:+ on $desktop}: '$got', wanted '$want'" >&2
    fail_count=$((fail_count + 1))
  fi
done <<EOF
recording.replay||$type
renamed.txt||$type
renamed||$type
script.replay||$type
recording.replay|GNOME|$type
renamed|GNOME|$type
renamed.txt|GNOME|text/plain
EOF
[ $fail_count = 0 ] || exit 1
for desktop in "" GNOME; do
  got=$(env ${desktop:+XDG_CURRENT_DESKTOP=$desktop} xdg-mime query default "$type" 2>&1) || true
  [ "$got" = "$app_id.desktop" ] ||
    fail "xdg-mime query default $type${desktop:+ on $desktop}: '$got', wanted $app_id.desktop"
done
echo "a recording is $type, by its name and by its first line; $app_id.desktop opens it"

# ---- Opened ----

start_xvfb -screen 0 1280x1024x24 || fail "no X server"
start_openbox

# opened HOW NAME COMMAND...: runs the command that opens the recording
# NAME; the game started by it must play it to its end, its title naming it
# and then saying it has ended.
opened() {
  local how=$1 name=$2
  shift 2
  "$@" >"$work/game.log" 2>&1 &
  local opener=$!
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name "^${game_title}" 2>/dev/null | head -n 1) ||
    fail "$how: no game window within 20 s"
  # The opener may have ended already; the game is the window's process.
  game_pid=$(xdotool getwindowpid "$wid")
  [ "$(readlink "/proc/$game_pid/exe")" = "$root/usr/games/quendar" ] ||
    fail "$how: the window is not the installed game's but $(readlink "/proc/$game_pid/exe")"
  # The title names the recording as it plays, and then says it has ended.
  local titled= title=
  for _ in $(seq 200); do
    title=$(xdotool getwindowname "$wid" 2>/dev/null || true)
    [ "$title" = "$game_title - playing back $name" ] && titled=yes && break
    sleep 0.05
  done
  [ -n "$titled" ] || fail "$how: the title '$title' does not name the recording it plays"
  await_playback 300
  "$x11_close" --wm "$wid" || fail "$how: could not close the window"
  for _ in $(seq 100); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$game_pid" 2>/dev/null && fail "$how: the game still runs 5 s after its window was closed"
  game_pid=
  wait "$opener" 2>/dev/null || true
  echo "$how: the game played the recording to its end"
}

cp "$recording" "$work/a game.replay"
opened "gio open" "a game.replay" gio open "$work/a game.replay"
opened "xdg-open, renamed without its extension" renamed xdg-open "$work/renamed"
opened "a file:// URI" "a game.replay" quendar "file://${work// /%20}/a%20game.replay"

head -n 2 "$recording" >"$work/damaged.replay"
echo "tick Timer9" >>"$work/damaged.replay"
said=$(quendar --play "$work/damaged.replay" 2>&1 </dev/null) && fail "--play took a damaged recording"
gio open "$work/damaged.replay" >"$work/game.log" 2>&1 </dev/null &
box=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quendar$' 2>/dev/null | head -n 1) ||
  fail "a damaged recording: no box within 20 s"
game_pid=$(xdotool getwindowpid "$box")
xdotool search --onlyvisible --name "^$game_title" >/dev/null 2>&1 &&
  fail "a damaged recording: the game window opened"
xdotool windowactivate --sync "$box" key Return
for _ in $(seq 100); do
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$game_pid" 2>/dev/null && fail "a damaged recording: the game still runs 5 s after its box was closed"
game_pid=
grep -qxF "$said" "$work/game.log" || fail "a damaged recording: the game said '$(cat "$work/game.log")', not '$said'"
echo "a damaged recording: refused in a box, saying '$said'"
echo "PASS: recognised, and opened from the desktop"
