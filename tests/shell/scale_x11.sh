#!/usr/bin/env bash
# The real program on X servers of several densities (Xft.dpi, as desktops
# set it): the scale factor is rounded to a whole number, so the window is
# 370 by 392 or exactly twice that in device pixels, and at twice the size the
# paddle's stripes are two device rows each with edges on whole pixels.
#
# usage: scale_x11.sh QUENDAR
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/xsession.sh"

quendar=$1
# -noreset keeps the root window's resources when the last client leaves.
start_xvfb -screen 0 1600x1200x24 -noreset || fail "no X server"
# The density set here is for this test's windows only.
trap 'xprop -root -remove RESOURCE_MANAGER 2>/dev/null || true; cleanup' EXIT
# Only the X server's density may choose the scale.
unset WAYLAND_DISPLAY QT_QPA_PLATFORM QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS \
  QT_ENABLE_HIGHDPI_SCALING QT_SCALE_FACTOR_ROUNDING_POLICY QT_USE_PHYSICAL_DPI
xdotool mousemove 0 0  # well away from the window

title='Korvel Software - Quendar 2.0'
paddle_rows=("233 0 16" "213 0 30")  # the paddle's first two stripes
silver="192 192 192"

# dpi, then the whole factor it must round to
cases=(
  "96 1"
  "120 1"  # 1.25
  "144 2"  # 1.5
  "168 2"  # 1.75
  "192 2"
)
for case in "${cases[@]}"; do
  read -r dpi ratio <<<"$case"
  # As xrdb writes it: Qt expects the tab.
  xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t%s\n' "$dpi")"

  "$quendar" >"$work/game.log" 2>&1 &
  game_pid=$!
  wid=$(await_window "^${title}\$") || fail "dpi $dpi: the window did not appear"
  eval "$(xdotool getwindowgeometry --shell "$wid")" # WIDTH HEIGHT
  [ "$WIDTH" = $((370 * ratio)) ] && [ "$HEIGHT" = $((392 * ratio)) ] ||
    fail "dpi $dpi: window is ${WIDTH}x${HEIGHT}, wanted $((370 * ratio))x$((392 * ratio))"

  # The paddle rests at (8, 362), 105 wide, until the pointer moves.
  shot=$work/shot.rgb
  pixel() { od -An -tu1 -j $((($2 * WIDTH + $1) * 3)) -N3 "$shot" | xargs; }
  left=$((8 * ratio)) right=$((113 * ratio - 1)) top=$((362 * ratio))
  for _ in $(seq 50); do
    import -window "$wid" -depth 8 "rgb:$shot"
    [ "$(pixel "$left" "$top")" = "${paddle_rows[0]}" ] && break
    sleep 0.1
  done
  for stripe in 0 1; do
    for dy in $(seq 0 $((ratio - 1))); do
      y=$((top + stripe * ratio + dy))
      for x in "$left" $((left + 1)) "$right"; do
        [ "$(pixel "$x" "$y")" = "${paddle_rows[$stripe]}" ] ||
          fail "dpi $dpi: device pixel ($x, $y) is '$(pixel "$x" "$y")', wanted stripe $stripe"
      done
      [ "$(pixel $((left - 1)) "$y")" = "$silver" ] && [ "$(pixel $((right + 1)) "$y")" = "$silver" ] ||
        fail "dpi $dpi: the paddle's ends are not on device pixels $left and $right in row $y"
    done
  done

  kill "$game_pid"
  wait "$game_pid" 2>/dev/null || true
  game_pid=
  echo "dpi $dpi: ratio $ratio, ${WIDTH}x${HEIGHT}"
done
echo "PASS: whole scale factors, paddle crisp"
