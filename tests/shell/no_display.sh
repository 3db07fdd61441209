#!/usr/bin/env bash
# Without a display it can open, the game says so in one plain line on
# standard error, naming the display and how to run it, and ends with status
# 1: no abort, no core file, no toolkit advice.
#
# usage: no_display.sh QUENDAR
set -euo pipefail

quendar=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL ($case_name): $*" >&2
  sed 's/^/  stderr: /' "$work/err" >&2 || true
  exit 1
}

# An X display number that no server holds.
x=99
while [ -e "/tmp/.X11-unix/X$x" ] || [ -e "/tmp/.X$x-lock" ]; do x=$((x + 1)); done
mkdir -m 700 "$work/run" "$work/cwd"

# name | environment | what the line must name
cases=(
  "no DISPLAY|DISPLAY=|DISPLAY is not set"
  "a display nobody serves|DISPLAY=:$x|\":$x\""
  "Wayland without a compositor|QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=quendar-none XDG_RUNTIME_DIR=$work/run|\"quendar-none\""
)
for c in "${cases[@]}"; do
  IFS='|' read -r case_name environment names <<<"$c"
  status=0
  # A core file would land in the working folder.
  (
    cd "$work/cwd"
    ulimit -c unlimited 2>/dev/null || true
    # shellcheck disable=SC2086
    exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $environment "$quendar" \
      >"$work/out" 2>"$work/err"
  ) || status=$?
  [ "$status" = 1 ] || fail "exit status $status, not 1"
  [ ! -s "$work/out" ] || fail "printed on standard output: $(cat "$work/out")"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "not one line on standard error"
  grep -qF "$names" "$work/err" || fail "the line does not name $names"
  grep -qF "xvfb-run" "$work/err" || fail "the line does not say how to run it"
  [ -z "$(ls -A "$work/cwd")" ] || fail "left $(ls "$work/cwd")"
  echo "PASS: $case_name: $(cat "$work/err")"
done
