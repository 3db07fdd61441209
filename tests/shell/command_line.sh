#!/usr/bin/env bash
# --help and --version of quendar or quendar-replay, run with no display at
# all and Qt told to use X11: had the program started Qt, it would fail. The
# game refuses anything else with one line on standard error and status 2,
# and a file it cannot show likewise, before it looks for a display.
#
# usage: command_line.sh PROGRAM NAME VERSION
set -uo pipefail
program=$1 name=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

source "$(dirname "$0")/../lib/expect_output.sh"
run_program() {
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb timeout 30 "$program" "$@"
}
shown_as=$name

case $name in
  quendar) usage="Usage: quendar [--record FILE | --play FILE | FILE]" ;;
  quendar-replay) usage="Usage: quendar-replay [FILE]" ;;
esac
expect 0 "$usage" "" -- --help
expect 0 "$name $version" "" -- --version

if [ "$name" = quendar ]; then
  refused() { echo "quendar: unexpected argument '$1' (see quendar --help)"; }
  expect 2 "" "$(refused --bogus)" -- --bogus
  # A bare file is one to show, as a file manager hands it over.
  expect 2 "" "quendar: cannot read 'no-such.replay': No such file or directory" -- no-such.replay
  expect 2 "" "quendar: cannot read '/no/such.replay': No such file or directory" -- file:///no/such%2ereplay
  expect 2 "" "quendar: cannot open 'http://example.org/a.replay': only a local file:// address is a file (see quendar --help)" -- http://example.org/a.replay
  expect 2 "" "quendar: --play needs a FILE (see quendar --help)" -- --play
  # Qt's own options are not taken either.
  expect 2 "" "$(refused -platform)" -- -platform offscreen
  expect 2 "" "$(refused --version)" -- --help --version
  expect 2 "" "$(refused --help)" -- --help --help
  expect 2 "" "$(refused '')" -- ""
  # Still one line, whatever the argument holds, and nothing that would
  # work a terminal.
  expect 2 "" "$(refused '--two\nlines\x1b[2J')" -- $'--two\nlines\e[2J'
fi

[ $failures = 0 ] && echo "PASS: $name's command line"
exit $failures
