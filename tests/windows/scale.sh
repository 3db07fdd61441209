#!/usr/bin/env bash
# The window's whole scale under Wine, on screens of 1920 by 1080 and 1366
# by 768 at four densities (and 1280 by 720 at the highest). Each screen is a Wine virtual desktop, where Wine draws the
# frames itself as Windows does, with no taskbar: its work area is the whole
# screen. For each case the game's client area is 370 by 392 times the
# scale expected, its window (frame and all) is within the work area and
# centred on it, Wine draws that frame, and the picture is the 96 dpi one
# in scale by scale blocks (the bar's label aside: its text is drawn at the
# device's size). The help, in the box a program started from the desktop
# shows, fits the same work area. Then the screen shrinks under a doubled
# window, which fits itself again.
#
# Needs WINDOW_PROBE, tests/windows/window_probe.cpp built for Windows.
source "$(dirname "$0")/lib.sh"

# What the probe's lines and xwininfo say, set by eval.
client_x=0 client_y=0 client_w=0 client_h=0 frame_l=0 frame_t=0 frame_r=0 frame_b=0
work_l=0 work_t=0 work_r=0 work_b=0 desk_x=0 desk_y=0 x_x=0 x_y=0 x_w=0 x_h=0 status=

set_dpi() {
  "$wine_run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f \
    >/dev/null 2>&1 || fail "could not set the display density to $1 dpi"
}
# Every virtual desktop leaves its screen as the monitor Wine reports to the
# session's other programs, so the session starts again afterwards, and
# takes the screen of the X server once more.
finish() {
  set_dpi 96
  "$wine_run" --stop
  "$wine_run" --ready
  cleanup
}
trap finish EXIT

# screen|dpi|scale: the whole scale the window takes there. Twice the size
# is 746 by 827 pixels with Wine's frame at 144 and 192 dpi: more than 768
# pixels high. On the smallest screen the help's box, 761 pixels high at
# 192 dpi where there is room, has to be wider instead.
cases=(
  "1920x1080|96|1"
  "1920x1080|120|1"
  "1920x1080|144|2"
  "1920x1080|192|2"
  "1366x768|96|1"
  "1366x768|120|1"
  "1366x768|144|1"
  "1366x768|192|1"
  "1280x720|192|1"
)

# The skull holds still and lets no flame go; the flame shows where the
# layout keeps it; the pointer is far away.
scene='set Timer2.Enabled 0
set Timer3.Enabled 0
set Timer5.Enabled 0
set Image2.Visible 1
set Panel2.Width 200'
printf '%s\n' "$scene" >"$work/scene.txt"

# probe NAME SCREEN OUTPUT ARGS...: runs the probe on the virtual desktop
# NAME of SCREEN's size, and waits up to a minute for the line of OUTPUT
# that says it has done (the first run on a desktop lasts as long as the
# desktop, so it runs in the background).
probe() {
  local name=$1 screen=$2 out=$3 done=$4
  shift 4
  rm -f "$out"
  # Off every desktop, so that the pointer steers nothing.
  xdotool mousemove 0 0
  QUENDAR_TEST_SCRIPT="Z:$work/scene.txt" "$wine_run" explorer "/desktop=$name,$screen" \
    "$WINDOW_PROBE" "$@" >"$out" 2>>"$work/game.log" &
  for _ in $(seq 600); do
    grep -q "^$done" "$out" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "window_probe $*: nothing within a minute: $(cat "$out")"
}

# The virtual desktop NAME's X window, and where it is on the X screen.
desktop() {
  desk=$(xdotool search --onlyvisible --name "^$1 - Wine desktop\$" 2>/dev/null | head -n 1)
  [ -n "$desk" ] || fail "no virtual desktop $1"
  eval "$(xwininfo -id "$desk" | awk '
    /Absolute upper-left X:/ { print "desk_x=" $NF }
    /Absolute upper-left Y:/ { print "desk_y=" $NF }')"
}

# The client area from the X screen, at device size; pixel X Y then reads
# client point (x, y) at scale $scale (lib.sh).
snap() {
  shot=$work/shot.rgb
  import -window root -crop "${client_w}x${client_h}+$((desk_x + client_x))+$((desk_y + client_y))" \
    +repage -depth 8 "rgb:$shot" 2>/dev/null || fail "no screenshot of the desktop"
}

on_work_area() {
  ((frame_l >= work_l && frame_t >= work_t && frame_r <= work_r && frame_b <= work_b))
}

# Where the probe says the window is ($work/place), checked for a screen of
# WIDTH by HEIGHT at DPI and a scale of SCALE.
check_place() {
  local width=$1 height=$2 dpi=$3 what=$4
  eval "$(cat "$work/place")"
  # shellcheck disable=SC2034 # lib.sh's pixel reads it
  WIDTH=$client_w
  [ "$dpi" = "$3" ] || fail "$what: the window is at $dpi dpi"
  [ "$work_l $work_t $work_r $work_b" = "0 0 $width $height" ] ||
    fail "$what: the work area is ($work_l, $work_t)-($work_r, $work_b)"
  [ "${client_w}x$client_h" = "$((370 * scale))x$((392 * scale))" ] ||
    fail "$what: client area ${client_w}x${client_h}, wanted $((370 * scale))x$((392 * scale))"
  on_work_area || fail "$what: the window ($frame_l, $frame_t)-($frame_r, $frame_b) is not all on the work area"
  # The frame as Wine draws it: the game's own X window, inside the desktop's.
  local wid
  wid=$(xdotool search --onlyvisible --name "^${game_title}\$" 2>/dev/null | head -n 1)
  [ -n "$wid" ] || fail "$what: no X window for the game"
  eval "$(xwininfo -id "$wid" | awk '
    /Absolute upper-left X:/ { print "x_x=" $NF }
    /Absolute upper-left Y:/ { print "x_y=" $NF }
    /^ *Width:/ { print "x_w=" $NF }
    /^ *Height:/ { print "x_h=" $NF }')"
  [ "$((x_x - desk_x)) $((x_y - desk_y)) $x_w $x_h" = \
    "$frame_l $frame_t $((frame_r - frame_l)) $((frame_b - frame_t))" ] ||
    fail "$what: Wine draws the window at ($((x_x - desk_x)), $((x_y - desk_y))), ${x_w}x$x_h, not as placed"
}

# The picture: the 96 dpi one in blocks, the bar's label aside above one
# device pixel a client pixel.
check_picture() {
  local what=$1
  expect 8 362 "233 0 16" "$what: the paddle"
  expect 95 179 "255 0 0" "$what: the flame"
  snap
  local s=$scale mask=()
  [ "$s" = 1 ] || mask=(-fill black -draw "rectangle $((130 * s)),$((380 * s)) $((249 * s - 1)),$((392 * s - 1))")
  convert -size 370x392 -depth 8 "rgb:$work/one.rgb" -sample "${client_w}x${client_h}" "${mask[@]}" \
    -depth 8 "rgb:$work/want.rgb"
  convert -size "${client_w}x${client_h}" -depth 8 "rgb:$shot" "${mask[@]}" -depth 8 "rgb:$work/got.rgb"
  if ! cmp -s "$work/want.rgb" "$work/got.rgb"; then
    local offset at
    offset=$(cmp "$work/want.rgb" "$work/got.rgb" | sed -n 's/.* byte \([0-9]*\),.*/\1/p')
    at=$(((offset - 1) / 3))
    fail "$what: device pixel ($((at % client_w)), $((at / client_w))) differs from the 96 dpi picture at scale $s"
  fi
}

n=0
for case in "${cases[@]}"; do
  IFS='|' read -r screen dpi scale <<<"$case"
  width=${screen%x*} height=${screen#*x}
  what="$screen at $dpi dpi"
  name=quendar-scale-$((n += 1))
  set_dpi "$dpi"
  probe "$name" "$screen" "$work/place" dpi= start "$QUENDAR_EXE"
  desktop "$name"
  check_place "$width" "$height" "$dpi" "$what"
  window_size="$((frame_r - frame_l))x$((frame_b - frame_t))"
  # Centred, to the pixel that halving an odd number leaves over.
  left=$((frame_l - work_l)) right=$((work_r - frame_r))
  top=$((frame_t - work_t)) bottom=$((work_b - frame_b))
  ((left - right >= -1 && left - right <= 1 && top - bottom >= -1 && top - bottom <= 1)) ||
    fail "$what: not centred: $left, $right pixels left and right, $top, $bottom above and below"
  if [ ! -s "$work/one.rgb" ]; then
    [ "$scale" = 1 ] || fail "the first case is not at scale 1"
    expect 8 362 "233 0 16" "$what: the paddle"
    expect 95 179 "255 0 0" "$what: the flame"
    snap
    cp "$shot" "$work/one.rgb"
  fi
  check_picture "$what"

  # The help in a box, as for a program started from the desktop.
  probe "$name" "$screen" "$work/help" status= alone "$QUENDAR_EXE" '/?'
  eval "$(grep -E '^(frame|work|status)' "$work/help" | tr '\n' ' ')"
  [ "$status" = 0 ] || fail "$what: the help ended with status $status"
  on_work_area || fail "$what: the help's box ($frame_l, $frame_t)-($frame_r, $frame_b) is not all on the work area"
  help_size="$((frame_r - frame_l))x$((frame_b - frame_t))"

  probe "$name" "$screen" "$work/closed" status= close
  grep -qx 'status=0' "$work/closed" || fail "$what: closing the game: $(cat "$work/closed")"
  for _ in $(seq 200); do
    xdotool search --onlyvisible --name "^$name - Wine desktop\$" >/dev/null 2>&1 || break
    sleep 0.1
  done
  printf '%-9s %3s dpi: client %4sx%-3s at (%4s, %3s), scale %s, window %s, help box %s\n' \
    "$screen" "$dpi" "$client_w" "$client_h" "$client_x" "$client_y" "$scale" "$window_size" "$help_size"
done

# The screen shrinks under a doubled window: it takes the scale that fits,
# stays where it was as far as it can, and is all on the new work area.
set_dpi 192
scale=2
name=quendar-scale-shrink
probe "$name" 1920x1080 "$work/place" dpi= start "$QUENDAR_EXE"
desktop "$name"
check_place 1920 1080 192 "1920x1080 at 192 dpi"
was="$frame_l $frame_t"
probe "$name" 1920x1080 "$work/shrunk" display= display 1366 768
scale=1
for _ in $(seq 30); do
  probe "$name" 1366x768 "$work/place" dpi= place
  grep -q "client_w=370 " "$work/place" && break
  sleep 0.5
done
desktop "$name"
check_place 1366 768 192 "1920x1080 shrunk to 1366x768 at 192 dpi"
[ "$frame_l $frame_t" = "$was" ] || fail "the window moved from ($was) to ($frame_l $frame_t) though it fits there"
check_picture "1920x1080 shrunk to 1366x768 at 192 dpi"
probe "$name" 1366x768 "$work/closed" status= close
grep -qx 'status=0' "$work/closed" || fail "closing the game on the shrunk screen: $(cat "$work/closed")"
echo "1920x1080 shrunk to 1366x768 at 192 dpi: client ${client_w}x${client_h} at ($client_x, $client_y), scale 1"
echo "PASS: the window's scale on three screens at up to four densities, and on a screen that shrank"
