#!/usr/bin/env bash
# The recordings of tests/recordings/expected.tsv in the real window, each
# with --play, under openbox. One that plays runs to its end and says so in
# the title, and closing the window then gives status 0. One that is refused
# ends with its status and names the file and the line, printing nothing on
# standard output; it does the same with a display nobody serves, so the
# refusal comes before any window could open.
#
# usage: recordings.sh QUENDAR X11_CLOSE
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/xsession.sh"

quendar=$1
x11_close=$2
table=$(dirname "$0")/../recordings

start_xvfb -screen 0 1280x1024x24 || fail "no X server"
start_openbox
bash "$table/cases.sh" "$work/cases"
# An X display number that no server holds.
nobody=99
while [ -e "/tmp/.X11-unix/X$nobody" ] || [ -e "/tmp/.X$nobody-lock" ]; do nobody=$((nobody + 1)); done

while IFS=$'\t' read -r file status message title _; do
  fail_context=$file
  recording=$work/cases/$file
  if [ "$status" = 0 ]; then
    open_game "$quendar" --play "$recording"
    await_playback 300
    name=$(xdotool getwindowname "$wid")
    [ "$name" = "$title" ] || fail "the title says '$name', wanted '$title'"
    close_through_wm "$x11_close"
    echo "ok   $file: played to its end ('$name'), closed with status 0"
    continue
  fi
  for display in "$DISPLAY" ":$nobody"; do
    got=0
    DISPLAY=$display timeout 60 "$quendar" --play "$recording" >"$work/out" 2>"$work/err" || got=$?
    said=$(head -n 1 "$work/err")
    [ "$got" = "$status" ] || fail "status $got, wanted $status, on display $display: $(cat "$work/err")"
    [ "$said" = "quendar: '$recording' $message" ] ||
      fail "said '$said', wanted '$message' after the file's name, on display $display"
    [ ! -s "$work/out" ] || fail "printed on standard output: $(cat "$work/out")"
  done
  echo "ok   $file: refused with status $got, $message"
done < <(grep -v '^#' "$table/expected.tsv")
echo "PASS: every recording played or refused as the table says"
