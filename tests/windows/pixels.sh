#!/usr/bin/env bash
# The window's pixels under Wine. At 96 dpi every element sits where the
# layout puts it, drawn with its picture and transparency; at 192 dpi the
# client area is exactly twice the size and everything above the bar is the
# 96 dpi picture in 2 by 2 blocks. The bottom bar, at several life-bar
# widths: black with lime text up to the width, yellow with black text
# beyond, the text only within the label's 119 pixels. The title bar's icon
# is the program's.
source "$(dirname "$0")/lib.sh"

set_dpi() {
  "$wine_run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f \
    >/dev/null 2>&1 || fail "could not set the display density to $1 dpi"
}
trap 'set_dpi 96; cleanup' EXIT

# The skull holds still and lets no flame go; the flame shows where the
# layout keeps it.
scene() {
  printf '%s\n' 'set Timer2.Enabled 0' 'set Timer3.Enabled 0' 'set Timer5.Enabled 0' \
    'set Image2.Visible 1' "set Panel2.Width $1"
}

# Starts the game with the life bar WIDTH wide and waits until it is drawn.
show() {
  start_game "$(scene "$1")"
  expect 8 362 "233 0 16" "the paddle"
  expect 95 179 "255 0 0" "the flame"
}

# The bar's rows, device pixel by pixel. Up to the life bar's end only black
# and shades of lime; beyond it only yellow and shades towards black; ink
# (anything but the plain colour) only within the label, 130 to 249. Above
# one device pixel a client pixel, the text is drawn at the device's size:
# not all in blocks.
check_bar() {
  local width=$1 report
  report=$(od -An -tu1 -v -w3 -j $((380 * scale * WIDTH * 3)) -N $((12 * scale * WIDTH * 3)) "$shot" |
    awk -v end=$((width * scale)) -v width="$WIDTH" -v from=$((130 * scale)) -v to=$((249 * scale)) \
        -v scale="$scale" '
      {
        x = (NR - 1) % width; y = int((NR - 1) / width); r = $1; g = $2; b = $3
        seen[x, y] = $0
        if (scale > 1 && x % scale == scale - 1 && y % scale == scale - 1)
          for (dy = 0; dy < scale; dy++) for (dx = 0; dx < scale; dx++)
            if (seen[x - dx, y - dy] != $0) { unblocked++; dy = scale; break }
        if (x < end) {
          if (r != 0 || b != 0) { wrong++; if (!first) first = sprintf("(%d, %d) is %d %d %d on the black", x, int((NR - 1) / width), r, g, b) }
          ink = g > 0; lime += ink
        } else {
          if (b != 0) { wrong++; if (!first) first = sprintf("(%d, %d) is %d %d %d on the yellow", x, int((NR - 1) / width), r, g, b) }
          ink = r < 255 || g < 255; dark += ink
        }
        if (ink && (x < from || x >= to)) outside++
      }
      END { printf "%d %d %d %d %d %s\n", wrong, lime, dark, outside, unblocked, first }')
  local wrong lime dark outside unblocked first
  read -r wrong lime dark outside unblocked first <<<"$report"
  [ "$wrong" = 0 ] || fail "bar at $width, scale $scale: $wrong pixels of neither colour, first $first"
  [ "$outside" = 0 ] || fail "bar at $width, scale $scale: $outside pixels of text outside the label"
  if [ "$width" -gt 130 ]; then
    [ "$lime" -gt 0 ] || fail "bar at $width, scale $scale: no lime text on the black"
  else
    [ "$lime" = 0 ] || fail "bar at $width, scale $scale: lime text though the bar ends before it"
  fi
  if [ "$width" -lt 249 ]; then
    [ "$dark" -gt 0 ] || fail "bar at $width, scale $scale: no black text on the yellow"
  else
    [ "$dark" = 0 ] || fail "bar at $width, scale $scale: yellow shows though the bar is full"
  fi
  if [ "$scale" -gt 1 ]; then
    [ "$unblocked" -gt 0 ] || fail "bar at $width, scale $scale: the text is the small one scaled up"
  fi
  echo "bar at $width, scale $scale: $lime lime and $dark dark text pixels, split at $((width * scale))"
}

# x y "R G B" what, in client pixels, with the life bar 200 wide.
places=(
  "0 0|$silver|the background"
  "369 379|$silver|the background's bottom-right corner above the bar"
  "8 362|233 0 16|the paddle's top stripe at its left end"
  "112 362|233 0 16|the paddle's top stripe at its right end"
  "7 362|$silver|left of the paddle"
  "113 362|$silver|right of the paddle"
  "8 372|9 0 178|the paddle's eleventh stripe"
  "112 376|86 0 122|the paddle's bottom stripe"
  "8 377|$silver|below the paddle"
  "60 355|$navy|the ball resting on the paddle, its top row"
  "61 358|$navy|the ball's middle"
  "58 355|$silver|the ball's corner, transparent"
  "58 62|$black|the skull's frame, top-left"
  "136 140|$black|the skull's frame, bottom-right of its 79 by 79"
  "80 141|$silver|the skull box's bottom row, the background"
  "137 100|$silver|right of the skull"
  "80 174|$silver|the flame's transparent corner"
  "95 179|255 0 0|the flame's red"
  "95 187|$yellow|the flame's yellow core"
  "100 206|$silver|the flame box's bottom row"
  "10 391|$black|the life bar"
  "360 380|$yellow|the bar beyond the life bar"
)

set_dpi 96
show 200
[ "$scale" = 1 ] || fail "at 96 dpi the client area is ${WIDTH}x${HEIGHT}"
snap
for place in "${places[@]}"; do
  IFS='|' read -r at colour what <<<"$place"
  read -r x y <<<"$at"
  [ "$(pixel "$x" "$y")" = "$colour" ] || fail "$what: ($x, $y) is '$(pixel "$x" "$y")', wanted '$colour'"
done
cp "$shot" "$work/one.rgb"
check_bar 200

# The icon the title bar shows, as Wine hands it to the window manager: 32 by
# 32 first, transparent at the corner, the ball's blue in the middle.
icon=$(xprop -id "$wid" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= *//; s/, */\n/g')
[ "$(sed -n '1,2p' <<<"$icon" | xargs)" = "32 32" ] ||
  fail "the window's icon is not 32 by 32 first: $(head -c 80 <<<"$icon" | xargs)"
argb() { sed -n "$((3 + $2 * 32 + $1))p" <<<"$icon"; }
[ "$(argb 0 0)" = 0 ] || fail "the icon's corner is $(argb 0 0), not transparent"
[ "$(argb 16 16)" = $((0xff0000ff)) ] || fail "the icon's middle is $(argb 16 16), not opaque blue"
close_game "the bar at 200"

for width in 370 130 0; do
  show "$width"
  snap
  check_bar "$width"
  close_game "the bar at $width"
done

set_dpi 192
show 200
[ "$scale" = 2 ] || fail "at 192 dpi the client area is ${WIDTH}x${HEIGHT}, not 740x784"
snap
# Above the bar, byte for byte the 96 dpi picture in 2 by 2 blocks; the
# bar's text is drawn at the device's size instead.
convert -size 370x392 -depth 8 "rgb:$work/one.rgb" -sample 740x784 -depth 8 "rgb:$work/two.rgb"
rows=$((380 * 2 * 740 * 3))
if ! cmp -s -n "$rows" "$work/two.rgb" "$shot"; then
  offset=$(cmp -n "$rows" "$work/two.rgb" "$shot" | sed -n 's/.* byte \([0-9]*\),.*/\1/p')
  at=$(((offset - 1) / 3))
  fail "at 192 dpi device pixel ($((at % 740)), $((at / 740))) differs from the 96 dpi picture doubled"
fi
echo "192 dpi: 740x784, every pixel above the bar a 2 by 2 block of the 96 dpi picture"
check_bar 200
close_game "192 dpi"
echo "PASS: the window's pixels at 96 and 192 dpi, and the bar at four widths"
