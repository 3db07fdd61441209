#!/usr/bin/env bash
# The installer as a player meets it, under Wine in a prefix of the test's
# own, made afresh, on a desktop of its own (Xvfb, openbox):
# - msiexec /qn installs it for the user: the files in the user's Programs
#   folder, Quendar in the Start menu (the shortcut starts the game), an entry
#   in Wine's Apps & features with its version and publisher;
# - a recording opened as Explorer opens it (start, by its name with a space
#   in it) starts the installed quendar.exe with the recording's path as its
#   one argument, and it plays to its end, every check holding;
# - msiexec /x /qn removes it, and the prefix's files and registry are as
#   before, but for Windows Installer's own empty folders and keys.
#
# usage: installer.sh MSI_DIR VERSION PREFIX
# Needs NATIVE_REPLAY (quendar-replay for this machine) and X11_CLOSE.
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/xsession.sh"
msi_dir=$1 version=$2 prefix=$3
wine_run=$(realpath "$(dirname "$0")/../../scripts/lib/wine-run.sh")
msi=$msi_dir/quendar-$version-windows-x86_64.msi
[ -f "$msi" ] || fail "no $msi"

if [ ! -x /usr/lib/wine/wine64 ] && ! command -v wine64 >/dev/null; then
  echo "SKIP: no wine64"
  exit 77
fi
if ! start_xvfb -screen 0 1280x1024x24 2>"$work/xvfb.err"; then
  echo "SKIP: Xvfb did not start: $(cat "$work/xvfb.err")"
  exit 77
fi
start_openbox
export QUENDAR_WINE_DISPLAY=$DISPLAY

# A fresh copy of the other tests' prefix; the session ends before the X
# server does, since its programs hold the display.
rm -rf "$prefix"
"$wine_run" --copy-prefix "$prefix"
export WINEPREFIX=$prefix
trap '"$wine_run" --stop; cleanup' EXIT

# A Windows program in the prefix, on the desktop.
in_prefix() { "$wine_run" "$@" </dev/null; }
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
# The prefix's files and its registry's keys and value names (not their
# contents, which Wine itself changes all the time), with the session ended
# so that the registry is on disk.
snapshot() {
  "$wine_run" --stop
  (cd "$prefix" && find . -path ./dosdevices -prune -o -print | sort) >"$work/$1.files"
  for hive in system user userdef; do
    awk -v hive=$hive '/^\[/ { key = $0; sub(/\] [0-9]+$/, "]", key); print hive " " key; next }
      /^(@|"[^"]*")=/ { name = $0; sub(/=.*/, "", name); print hive " " key " " name }' "$prefix/$hive.reg"
  done | sort >"$work/$1.reg"
}

# The session's first start changes the prefix by itself; that is not the
# installer's.
"$wine_run" --ready
snapshot before

# ---- Installed ----

status=0
in_prefix msiexec /i "$(windows_path "$msi")" /qn /l*v "$(windows_path "$work/install.log")" || status=$?
[ $status = 0 ] || fail "msiexec /i: status $status; its log ends:
$(tr -d '\0\r' <"$work/install.log" | tail -n 20)"
user=
for dir in "$prefix"/drive_c/users/*; do
  [ -d "$dir/AppData/Local/Programs/Quendar" ] && user=$dir
done
[ -n "$user" ] || fail "nothing installed in a user's AppData\\Local\\Programs\\Quendar"
for file in quendar.exe quendar-replay.exe README.txt LICENSE.txt; do
  [ -f "$user/AppData/Local/Programs/Quendar/$file" ] || fail "no $file installed"
done
echo "installed in ${user#"$prefix/"}/AppData/Local/Programs/Quendar"

# reg_value KEY [NAME]: the data of the value, or of the key's default
# value, as reg query shows it.
reg_value() {
  if [ $# = 1 ]; then
    in_prefix reg query "$1" /ve | tr -d '\r' | sed -n 's/^ *(Default) *REG_[A-Z_]* *//p'
  else
    in_prefix reg query "$1" /v "$2" | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
  fi
}
entry=$(in_prefix uninstaller --list | tr -d '\r' | grep '|||Quendar$' | cut -d '|' -f 1) ||
  fail "Quendar is not in Apps & features: $(in_prefix uninstaller --list | tr -d '\r' | xargs)"
uninstall_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$entry"
for name_value in "DisplayVersion:$version" "Publisher:Korvel Software"; do
  name=${name_value%%:*} want=${name_value#*:}
  got=$(reg_value "$uninstall_key" "$name")
  [ "$got" = "$want" ] || fail "Apps & features: $name is '$got', wanted '$want'"
done
icon=$(reg_value 'HKCR\Quendar.Recording\DefaultIcon')
case $icon in
  *'\AppData\Local\Programs\Quendar\quendar.exe",0') ;;
  *) fail "a recording's icon is '$icon', not the game's" ;;
esac
echo "in Apps & features as $entry, version $version; a recording's icon is the game's"

# open_window PATTERN: waits for a window whose title matches, and sets $wid
# and $game_pid, the Wine process that shows it.
open_window() {
  wid=$(timeout 30 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1) ||
    fail "no window '$1' within 30 s"
  game_pid=$(xdotool getwindowpid "$wid")
}
# close_game WHAT: closes the window as its close box does; the game must end.
close_game() {
  "$X11_CLOSE" --wm "$wid" || fail "could not close the window ($1)"
  for _ in $(seq 100); do
    kill -0 "$game_pid" 2>/dev/null || { game_pid= && return 0; }
    sleep 0.05
  done
  fail "the game still runs 5 s after its window was closed ($1)"
}

lnk="$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Quendar.lnk"
[ -f "$lnk" ] || fail "no Quendar in the Start menu"
in_prefix start /unix "$lnk"
open_window "^$game_title\$"
close_game "started from the Start menu"
echo "the Start menu's Quendar starts the game"

# ---- A recording opened ----

recording="$work/a game.replay"
bash "$(dirname "$0")/../lib/short_recording.sh" "$NATIVE_REPLAY" "$version" "$recording"
in_prefix start /unix "$recording"
# The installed game, and the recording's Windows path as its one argument.
want="$(basename "$user")\\AppData\\Local\\Programs\\Quendar\\quendar.exe|$(windows_path "$recording")|"
got=
for _ in $(seq 400); do
  for pid in $(pgrep -f 'Programs.Quendar.quendar\.exe' || true); do
    got=$(tr '\0' '|' <"/proc/$pid/cmdline" 2>/dev/null | sed 's/|*$/|/') || continue
    game_pid=$pid
  done
  [ -n "$got" ] && break
  sleep 0.05
done
[[ $got == *"$want" ]] || fail "opening a recording ran '$got', wanted ...'$want'"
echo "opening a recording runs the installed quendar.exe with its path"
open_window "^$game_title"
# The title names the recording as it plays, and then says it has ended.
titled= title=
for _ in $(seq 200); do
  title=$(xdotool getwindowname "$wid" 2>/dev/null || true)
  [ "$title" = "$game_title - playing back a game.replay" ] && titled=yes && break
  sleep 0.05
done
[ -n "$titled" ] || fail "the title '$title' does not name the recording it plays"
await_playback 600
close_game "a finished playback"
echo "the recording played to its end in the window"

# ---- Uninstalled ----

status=0
in_prefix msiexec /x "$(windows_path "$msi")" /qn || status=$?
[ $status = 0 ] || fail "msiexec /x: status $status"
snapshot after
# Windows Installer's own folders and keys, which every Windows has, may stay,
# empty: anything beneath them would show as a line of its own.
installer_own='^(\./drive_c/windows/Installer|\./drive_c/users/[^/]*/AppData/Roaming/Microsoft/Installer)$'
installer_own+='|^system \[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Installer\\\\(UpgradeCodes|UserData\\\\[^\\]*\\\\(Components|Products))\]$'
installer_own+='|^user \[Software\\\\Microsoft\\\\Installer\\\\(Features|Products|UpgradeCodes)\]$'
# Wine's own device tree, which it writes again for the display at every
# session, may differ too; an installer has nothing to do there.
wine_own='^system \[(System\\\\CurrentControlSet\\\\(Control\\\\(Class|DeviceClasses|Video)|Enum)|Hardware)\\\\'
left=()
while IFS= read -r line; do
  case $line in "< "* | "> "*) ;; *) continue ;; esac
  [[ ${line:2} =~ $installer_own || ${line:2} =~ $wine_own ]] || left+=("$line")
done < <(diff "$work/before.files" "$work/after.files" || true; diff "$work/before.reg" "$work/after.reg" || true)
[ ${#left[@]} = 0 ] || fail "the prefix differs after uninstalling (< before, > after):
$(printf '%s\n' "${left[@]}" | head -n 40)"
rm -rf "$prefix"
echo "PASS: installed, started, opened a recording and uninstalled without a trace"
