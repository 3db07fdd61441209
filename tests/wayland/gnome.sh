#!/usr/bin/env bash
# The real program on GNOME Shell (headless, with Xwayland, software
# rendering), started as a GNOME player starts it: no QT_QPA_PLATFORM. It
# goes through Xwayland, and mutter frames it: title, client size, the
# launcher's name, no maximise on the fixed-size windows; a recording that
# ends in a box shows the box, captioned Quendar, centred over the game; the
# pointer hidden over the game's client area and shown over mutter's frame;
# the window closed through mutter with the box open ends the game with
# status 0.
#
# usage: gnome.sh QUENDAR X11_CLOSE X11_CURSOR RECORDING
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/gnome.sh"
if ! gnome_seats_hidden "$0" "$@"; then
  echo "SKIP: GNOME Shell cannot start here (no private mount namespace to hide logind's seats)"
  exit 77
fi

quendar=$1
x11_close=$2
x11_cursor=$3
# A second of play that loses the ball and holds the box open.
head -n 16 "$4" >"$work/box.replay"

if ! start_gnome 1024 768; then
  echo "SKIP: GNOME Shell cannot start here"
  exit 77
fi

open_game "$quendar" --play "$work/box.replay"
app_id=example.korvelsoft.Quendar
await_frame

# "X Y WIDTH HEIGHT" of a window's client area, from the X server.
client_area() {
  xwininfo -id "$1" | awk '
    /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
    /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print x, y, w, h }'
}
box=$(await_window '^Quendar$') || fail "no box captioned Quendar"
# mutter may map the box before it has placed it.
for _ in $(seq 50); do
  read -r X Y WIDTH HEIGHT <<<"$(client_area "$wid")"
  read -r bx by bw bh <<<"$(client_area "$box")"
  dx=$((bx + bw / 2 - (X + WIDTH / 2))) dy=$((by + bh / 2 - (Y + HEIGHT / 2)))
  [ "${dx#-}" -le 20 ] && [ "${dy#-}" -le 20 ] && break
  sleep 0.1
done
echo "game's client area ${WIDTH}x${HEIGHT} at $X,$Y; box's ${bw}x${bh} at $bx,$by"

# The checks, one a line: what, and a command that holds.
property() { xprop -id "$1" "$2" 2>/dev/null | sed 's/^[^=]*= //'; }
allowed() { property "$1" _NET_WM_ALLOWED_ACTIONS; }
# The height of mutter's title bar: a point in it, and one in the game's
# client area clear of the box.
top=$(property "$wid" _NET_FRAME_EXTENTS | cut -d, -f3 | tr -d ' ')
checks=(
  "through Xwayland, titled|xdotool getwindowname $wid | grep -q '^Korvel Software - Quendar 2.0'"
  "client area 370x392|[ \"\$WIDTH x \$HEIGHT\" = '370 x 392' ]"
  "mutter's frame|property $wid _NET_FRAME_EXTENTS | grep -qv '^0, 0, 0, 0\$'"
  "the launcher named for KDE|[ \"\$(property $wid _KDE_NET_WM_DESKTOP_FILE)\" = '\"$app_id\"' ]"
  "the launcher named for GNOME|[ \"\$(property $wid _GTK_APPLICATION_ID)\" = '\"$app_id\"' ]"
  "no maximise on the game|! allowed $wid | grep -q MAXIMIZE"
  "no maximise on the box|! allowed $box | grep -q MAXIMIZE"
  "the box a dialog of the game|property $box WM_TRANSIENT_FOR | grep -q \"$(printf '0x%x' "$wid")\""
  "the box centred over the game|[ \"\${dx#-}\" -le 20 ] && [ \"\${dy#-}\" -le 20 ]"
  "the pointer hidden over the game|pointer_at $x11_cursor $((X + 20)) $((Y + 20)) hidden"
  "the pointer shown over mutter's frame|pointer_at $x11_cursor $((X + 20)) $((Y - top / 2)) shown"
)
failed=0
for check in "${checks[@]}"; do
  if eval "${check#*|}"; then
    echo "ok: ${check%%|*}"
  else
    echo "not ok: ${check%%|*}" >&2
    failed=1
  fi
done
[ "$failed" = 0 ] || fail "see above: box $(property "$box" WM_TRANSIENT_FOR), offset $dx,$dy"

close_through_wm "$x11_close" "a box open"
echo "closed with a box open in $closed_ms ms"
echo "PASS: window, launcher, frame, box over the game, pointer and close on GNOME Shell"
