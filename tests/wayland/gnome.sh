#!/usr/bin/env bash
# The real program on GNOME Shell (headless, with Xwayland, software
# rendering), started as a GNOME player starts it: no QT_QPA_PLATFORM. It
# goes through Xwayland, and mutter frames it: title, client size, the
# launcher's name, no maximise on the fixed-size windows; a recording that
# ends in a box shows the box, captioned Quendar, centred over the game; the
# pointer hidden over the game's client area and shown over mutter's frame;
# the window closed through mutter with the box open ends the game with
# status 0. On a monitor at 2x it draws 740 by 784 device pixels, each picture
# pixel a 2 by 2 block. Forced native, at 1x and 2x: what the game asks of
# mutter for its window and box; at 1x the pointer hidden over the client
# area and shown over Qt's frame.
#
# usage: gnome.sh QUENDAR X11_CLOSE X11_CURSOR GNOME_POINTER RECORDING
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/gnome.sh"
if ! gnome_seats_hidden "$0" "$@"; then
  echo "SKIP: GNOME Shell cannot start here (no private mount namespace to hide logind's seats)"
  exit 77
fi

quendar=$1
x11_close=$2
x11_cursor=$3
gnome_pointer=$4
# A second of play that loses the ball and holds the box open.
head -n 16 "$5" >"$work/box.replay"

# Large enough for mutter to offer 2x.
if ! start_gnome 2048 1536; then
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

# Forced native (QT_QPA_PLATFORM=wayland). mutter draws no frame for a Wayland
# window and places a Wayland dialog as any new window, which is why the game
# goes through Xwayland here; so what is checked is what the game asks of
# mutter, read from the client's side of the protocol. At 1x, the pointer too,
# over the client area and Qt's own frame.
coproc mouse { DBUS_SESSION_BUS_ADDRESS=$gnome_bus /usr/bin/python3 "$gnome_pointer" "$work" 2048 1536 2>"$work/mouse.log"; }
mouse() {  # a command of gnome_pointer.py; prints what it answers
  local answer
  echo "$*" >&"${mouse[1]}"
  while read -r -t 20 answer <&"${mouse[0]}"; do
    [ "$answer" = done ] && return 0
    echo "$answer"
  done
  echo "the shell's pointer did not answer to '$*': $(cat "$work/mouse.log")" >&2
  return 1
}
mouse_move() { mouse move "$1" "$2"; }
shell_cursor() { mouse cursor; }

# The game's window, from where it hears the pointer: a point of the screen
# the pointer enters it at, and the game's own place for that point.
native_pointer() {
  local surface geometry enters x y lx ly left top found=''
  surface=$(grep -o "get_xdg_surface(new id $(grep -o "xdg_surface@[0-9]*\.get_toplevel(new id $1)" "$wire" |
    cut -d. -f1), wl_surface@[0-9]*" "$wire" | grep -o 'wl_surface@[0-9]*$')
  # Qt's frame: as wide left, right and below, and the title bar above.
  read -r w h <<<"$(grep -o "set_window_geometry(0, 0, [0-9]*, [0-9]*)" "$wire" | head -n 1 | tr -dc '0-9 ' |
    awk '{ print $3, $4 }')"
  left=$(((w - 370) / 2)) top=$((h - 392 - (w - 370) / 2))
  enters() { grep -c "wl_pointer@[0-9]*\.enter([0-9]*, $surface," "$wire" || true; }
  for y in $(seq 100 100 1500); do
    for x in $(seq 100 100 2000); do
      enters=$(enters)
      mouse_move "$x" "$y" || fail "the shell's pointer did not move (native)"
      sleep 0.2
      [ "$(enters)" = "$enters" ] || { found="$x $y"; break 2; }
    done
  done
  [ -n "$found" ] || fail "the pointer never entered the game's window (native): $surface ${w}x$h"
  # Once more, 7 pixels on, waiting for the game's word on it.
  heard() { grep -oE "wl_pointer@[0-9]+\\.(enter\\([0-9]+, $surface,|motion\\([0-9]+,) [0-9.]+, [0-9.]+" "$wire" || true; }
  enters=$(heard | wc -l)
  read -r x y <<<"$found"
  x=$((x + 7)) y=$((y + 7))
  mouse_move "$x" "$y" || fail "the shell's pointer did not move (native)"
  for _ in $(seq 50); do
    [ "$(heard | wc -l)" -gt "$enters" ] && break
    sleep 0.1
  done
  read -r lx ly <<<"$(heard | tail -n 1 | awk -F', ' '{ printf "%d %d", $(NF - 1), $NF }')"
  X=$((x - lx)) Y=$((y - ly))
  # A late word from an earlier point would misplace it: the game must hear
  # a point of its client area where it is now thought to be.
  enters=$(heard | wc -l)
  mouse_move $((X + left + 20)) $((Y + top + 20)) || fail "the shell's pointer did not move (native)"
  for _ in $(seq 50); do
    heard | tail -n +$((enters + 1)) | grep -qE ", $((left + 20))\\.0+, $((top + 20))\\.0+$" && break
    sleep 0.1
  done
  heard | tail -n +$((enters + 1)) | grep -qE ", $((left + 20))\\.0+, $((top + 20))\\.0+$" ||
    fail "the game's window is not at $X,$Y (native): it heard $(heard | tail -n 3 | tr '\n' ' ')"
  echo "native 1x: the game's window ${w}x$h at $X,$Y, its client area at +$left+$top"
  pointer_mover=(mouse_move)
  checks=(
    "the pointer hidden over the game|pointer_at shell_cursor $((X + left + 20)) $((Y + top + 20)) hidden"
    "the pointer shown over Qt's frame|pointer_at shell_cursor $((X + left + 20)) $((Y + top / 2)) shown"
  )
  failed=0
  for check in "${checks[@]}"; do
    if eval "${check#*|}"; then
      echo "ok: native 1x: ${check%%|*}"
    else
      echo "not ok: native 1x: ${check%%|*}" >&2
      failed=1
    fi
  done
  [ "$failed" = 0 ] || fail "see above (native, 1x)"
}
for scale in 1 2; do
  gnome_scale "$scale" || fail "mutter did not take scale $scale"
  WAYLAND_DEBUG=client QT_QPA_PLATFORM=wayland "$quendar" --play "$work/box.replay" \
    >"$work/game.log" 2>"$work/wire.log" &
  game_pid=$!
  wire=$work/wire.log
  for _ in $(seq 300); do
    grep -q 'set_title("Quendar")' "$wire" && break
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its box opened (native, ${scale}x)"
    sleep 0.2
  done
  sleep 1  # the box's first frame
  toplevel() { grep -o "xdg_toplevel@[0-9]*\.set_title(\"$1" "$wire" | head -n 1 | cut -d. -f1; }
  game=$(toplevel 'Korvel Software - Quendar 2.0') box=$(toplevel 'Quendar")')
  # The game's first buffer: "width height".
  buffer=$(grep -o 'create_buffer(new id wl_buffer@[0-9]*, [0-9]*, [0-9]*, [0-9]*' "$wire" | head -n 1 |
    awk -F', ' '{ print $3, $4 }')
  [ "$scale" = 1 ] && buffer_1x=$buffer
  checks=(
    "titled|[ -n '$game' ]"
    "client area 370x392|grep -qF '$game.configure(370, 392,' '$wire'"
    "fixed size|grep -qF '$game.set_min_size(370, 392)' '$wire' && grep -qF '$game.set_max_size(370, 392)' '$wire'"
    "the box captioned Quendar, a dialog of the game|[ -n '$box' ] && grep -qF '$box.set_parent($game)' '$wire'"
    "drawn at ${scale}x|grep -q 'wl_surface@[0-9]*\.set_buffer_scale($scale)' '$wire'"
  )
  [ "$scale" = 1 ] || checks+=(
    "twice the 1x buffer|read -r w h <<<'$buffer_1x' && [ '$buffer' = \"\$((w * 2)) \$((h * 2))\" ]"
  )
  failed=0
  for check in "${checks[@]}"; do
    if eval "${check#*|}"; then
      echo "ok: native ${scale}x: ${check%%|*}"
    else
      echo "not ok: native ${scale}x: ${check%%|*}" >&2
      failed=1
    fi
  done
  [ "$failed" = 0 ] || fail "see above (native, ${scale}x): $(grep -o 'xdg_toplevel@[^(]*([^)]*)' "$wire" | sort -u | head -20)"
  [ "$scale" = 1 ] && native_pointer "$game"
  # Not through Qt's close button: with the box open the game may crash there.
  kill "$game_pid"
  wait "$game_pid" 2>/dev/null || true
  game_pid=
done

# Through Xwayland at 2x: GNOME's settings daemon gives X clients the density
# (Xft.dpi, as xrdb writes it), and mutter shows X windows pixel for pixel.
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t192\n')"
xdotool mousemove 0 0  # the paddle rests until the pointer comes
open_game "$quendar"
[ "$WIDTH x $HEIGHT" = '740 x 784' ] || fail "client area at 2x: ${WIDTH}x${HEIGHT}"
paddle_in_blocks "$wid" || fail "the paddle not crisp through Xwayland at 2x"
echo "ok: through Xwayland at 2x: 740x784, the paddle in 2 by 2 blocks"

echo "PASS: window, launcher, frame, box over the game, pointer and close on GNOME Shell; forced native; crisp at 2x"
