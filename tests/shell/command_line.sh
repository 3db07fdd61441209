#!/usr/bin/env bash
# --help and --version of quendar or quendar-replay, run with no display at
# all and Qt told to use X11: had the program started Qt, it would fail. The
# game refuses anything else with one line on standard error and status 2.
#
# usage: command_line.sh PROGRAM NAME VERSION
set -uo pipefail
program=$1 name=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect STATUS FIRST_STDOUT_LINE STDERR -- ARGS...: STDERR is the whole of
# standard error ("" for none); stdout must be empty when its line is "".
expect() {
  local status=$1 first=$2 err=$3
  shift 4
  local got=0
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb timeout 30 "$program" "$@" \
    >"$work/out" 2>"$work/err" || got=$?
  local what="$name $(printf '%q ' "$@")"
  [ "$got" = "$status" ] || { echo "FAIL: $what: status $got, wanted $status" >&2; failures=1; }
  if [ -z "$first" ]; then
    [ ! -s "$work/out" ] || { echo "FAIL: $what: printed '$(cat "$work/out")'" >&2; failures=1; }
  else
    [ "$(head -n 1 "$work/out")" = "$first" ] ||
      { echo "FAIL: $what: first line '$(head -n 1 "$work/out")', wanted '$first'" >&2; failures=1; }
  fi
  [ "$(cat "$work/err")" = "$err" ] && [ "$(wc -l <"$work/err")" -le 1 ] ||
    { echo "FAIL: $what: standard error '$(cat "$work/err")', wanted '$err'" >&2; failures=1; }
}

case $name in
  quendar) usage="Usage: quendar [--help | --version | --record FILE | --play FILE]" ;;
  quendar-replay) usage="Usage: quendar-replay [FILE]" ;;
esac
expect 0 "$usage" "" -- --help
expect 0 "$name $version" "" -- --version

if [ "$name" = quendar ]; then
  refused() { echo "quendar: unexpected argument '$1' (see quendar --help)"; }
  expect 2 "" "$(refused --bogus)" -- --bogus
  expect 2 "" "$(refused file.txt)" -- file.txt
  # Qt's own options are not taken either.
  expect 2 "" "$(refused -platform)" -- -platform offscreen
  expect 2 "" "$(refused --version)" -- --help --version
  expect 2 "" "$(refused --help)" -- --help --help
  expect 2 "" "$(refused '')" -- ""
  # Still one line, whatever the argument holds.
  expect 2 "" "$(refused 'two?lines')" -- $'two\nlines'
fi

[ $failures = 0 ] && echo "PASS: $name's command line"
exit $failures
