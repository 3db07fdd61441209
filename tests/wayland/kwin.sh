#!/usr/bin/env bash
# The real program on KWin (virtual framebuffer, with Xwayland, software
# rendering), as a Plasma player starts it (native Wayland) and through
# Xwayland: title, client size, the launcher's name, KWin's frame, no
# maximise on the fixed-size windows; a recording that ends in a box shows the
# box, captioned Quendar, a dialog of the game centred over it; the window
# closed through KWin with the box open ends the game with status 0; the
# pointer hidden over the game's client area and shown over KWin's frame. At
# 2x the game draws at the full density, natively (740 by 784 pixels in the
# same 370 by 392 place) and through Xwayland where X clients scale
# themselves (740 by 784 device pixels, each picture pixel a 2 by 2 block,
# shown in a 370 wide place).
#
# usage: kwin.sh QUENDAR X11_CURSOR WL_POINTER KWIN_CURSOR RECORDING
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/kwin.sh"

quendar=$1
x11_cursor=$2
wl_pointer=$3
kwin_cursor=$4
# A second of play that loses the ball and holds the box open.
head -n 16 "$5" >"$work/box.replay"

if ! start_kwin 1024 768; then
  echo "SKIP: KWin cannot start here"
  exit 77
fi

# A native client's pointer is KWin's own, moved through its fake input: one
# device for the whole run, as KWin hides the pointer while there is none.
coproc fake_input { "$wl_pointer" 1024 768 2>"$work/pointer.log"; }
kwin_pointer() {
  local answer
  echo "move $1 $2" >&"${fake_input[1]}"
  read -r -t 10 answer <&"${fake_input[0]}" && [ "$answer" = done ] && return 0
  echo "the fake input did not move the pointer: $(cat "$work/pointer.log")" >&2
  return 1
}

app_id=example.korvelsoft.Quendar
# A window's line of kwin_windows, by caption.
window() { kwin_windows | awk -F'|' -v want="$1" '$1 ~ want { print; exit }'; }
field() { cut -d'|' -f"$2" <<<"$1"; }
# "x y width height" of the client area of the window of caption $1 whose
# kwin_windows line is $2: KWin gives an X11 window's frame, so there the X
# server says.
client_area() {
  if [ "$x11" = false ]; then
    field "$2" 3
    return
  fi
  local id
  id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
  [ -n "$id" ] || return 0
  xwininfo -id "$id" | awk '
    /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
    /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print x, y, w, h }'
}

for way in native xwayland; do
  case $way in
    native) platform=() x11=false ;;
    xwayland) platform=(QT_QPA_PLATFORM=xcb) x11=true ;;
  esac
  env "${platform[@]}" "$quendar" --play "$work/box.replay" >"$work/game.log" 2>&1 &
  game_pid=$!
  game='' box=''
  for _ in $(seq 300); do
    game=$(window '^Korvel Software - Quendar 2.0') box=$(window '^Quendar$')
    [ -n "$game" ] && [ -n "$box" ] && break
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its window and box mapped ($way)"
    sleep 0.2
  done
  [ -n "$game" ] && [ -n "$box" ] || fail "no game window and box within a minute ($way)"
  # KWin may map the box before it has placed it.
  for _ in $(seq 50); do
    read -r X Y W H <<<"$(client_area '^Korvel Software - Quendar 2.0' "$game")"
    read -r bx by bw bh <<<"$(client_area '^Quendar$' "$box")"
    dx=$((bx + bw / 2 - (X + W / 2))) dy=$((by + bh / 2 - (Y + H / 2)))
    [ "${dx#-}" -le 20 ] && [ "${dy#-}" -le 20 ] && break
    sleep 0.1
    game=$(window '^Korvel Software - Quendar 2.0') box=$(window '^Quendar$')
  done
  echo "$way: game $game; box $box"

  # The checks, one a line: what, and a command that holds.
  checks=(
    "the platform|[ \"$(field "$game" 8)\" = $x11 ]"
    "client area 370x392|[ \"$W x $H\" = '370 x 392' ]"
    "the launcher named|[ \"$(field "$game" 2)\" = $app_id ]"
    "KWin's frame|[ \"$(field "$game" 7)\" = true ] && [ \"$(field "$box" 7)\" = true ]"
    "no maximise on the game|[ \"$(field "$game" 6)\" = false ]"
    "no maximise on the box|[ \"$(field "$box" 6)\" = false ]"
    "the box a dialog|[ \"$(field "$box" 5)\" = true ]"
    "the box centred over the game|[ ${dx#-} -le 20 ] && [ ${dy#-} -le 20 ]"
  )
  if [ "$x11" = true ]; then
    probe=$x11_cursor pointer_mover=(xdotool mousemove)
  else
    probe=$kwin_cursor pointer_mover=(kwin_pointer)
  fi
  # A point in KWin's title bar, and one in the game's client area clear of
  # the box.
  read -r _ frame_y _ <<<"$(field "$game" 4)"
  checks+=(
    "the pointer hidden over the game|pointer_at $probe $((X + 20)) $((Y + 20)) hidden"
    "the pointer shown over KWin's frame|pointer_at $probe $((X + 20)) $(((frame_y + Y) / 2)) shown"
  )
  failed=0
  for check in "${checks[@]}"; do
    if eval "${check#*|}"; then
      echo "ok: $way: ${check%%|*}"
    else
      echo "not ok: $way: ${check%%|*}" >&2
      failed=1
    fi
  done
  [ "$failed" = 0 ] || fail "see above ($way): client areas $X $Y $W $H and $bx $by $bw $bh"

  began=$(date +%s%3N)
  kwin_close '^Korvel Software - Quendar 2.0' || fail "KWin did not take the script ($way)"
  await_end 5 "closing with a box open ($way)"
  [ "$status" = 0 ] || fail "exit status $status after closing with a box open ($way)"
  echo "$way: closed with a box open in $(($(date +%s%3N) - began)) ms"
done
# At 2x: the client's own side of the protocol shows what it draws.
stop_kwin
start_kwin 1024 768 2 || fail "KWin did not start again at 2x"
WAYLAND_DEBUG=client "$quendar" >"$work/game.log" 2>"$work/wire.log" &
game_pid=$!
game=''
for _ in $(seq 300); do
  game=$(window '^Korvel Software - Quendar 2.0')
  [ -n "$game" ] && break
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its window mapped (2x)"
  sleep 0.2
done
[ "$(field "$game" 3 | cut -d' ' -f3-)" = "370 392" ] || fail "client area at 2x: $game"
grep -q 'wl_surface@[0-9]*\.set_buffer_scale(2)' "$work/wire.log" || fail "no buffer scale 2 at 2x"
grep -q 'create_buffer(new id wl_buffer@[0-9]*, [0-9]*, 740, 784,' "$work/wire.log" ||
  fail "no 740 by 784 buffer at 2x: $(grep -o 'create_buffer([^)]*)' "$work/wire.log" | sort -u | head -3)"
echo "ok: native at 2x: 370x392 drawn at 740x784"
kill "$game_pid"
wait "$game_pid" 2>/dev/null || true
game_pid=

# Through Xwayland: Plasma's display settings give X clients the density
# (Xft.dpi, as xrdb writes it).
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t192\n')"
xdotool mousemove 0 0  # the paddle rests until the pointer comes
open_game env QT_QPA_PLATFORM=xcb "$quendar"
[ "$WIDTH x $HEIGHT" = '740 x 784' ] || fail "client area through Xwayland at 2x: ${WIDTH}x${HEIGHT}"
game=$(window '^Korvel Software - Quendar 2.0')
[ "$(field "$game" 4 | cut -d' ' -f3)" = 370 ] || fail "not shown pixel for pixel through Xwayland at 2x: $game"
paddle_in_blocks "$wid" || fail "the paddle not crisp through Xwayland at 2x"
echo "ok: through Xwayland at 2x: 740x784 in a 370 wide place, the paddle in 2 by 2 blocks"

echo "PASS: window, launcher, frame, box over the game and close on KWin, native and through Xwayland; the pointer; crisp at 2x, native and through Xwayland"
