#!/usr/bin/env bash
# quendar.exe's command line under Wine with no display at all: --help (or
# /?, as Windows users ask) and --version answer on standard output; anything
# else is refused with one line on standard error and status 2, before any
# window is tried; and so is a file it cannot show, and a test script with a
# bad line.
#
# usage: command_line.sh WINE_RUN QUENDAR_EXE VERSION
set -uo pipefail
wine_run=$1 exe=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

source "$(dirname "$0")/../lib/expect_output.sh"
run_program() { timeout 60 "$wine_run" "$exe" "$@"; }
shown_as=quendar.exe

refused() { echo "quendar: unexpected argument '$1' (see quendar --help)"; }
expect 0 "Usage: quendar [--record FILE | --play FILE | FILE]" "" -- --help
expect 0 "Usage: quendar [--record FILE | --play FILE | FILE]" "" -- '/?'
expect 0 "quendar $version" "" -- --version
expect 2 "" "$(refused --bogus)" -- --bogus
expect 2 "" "quendar: cannot read 'no-such.replay': File not found" -- no-such.replay
expect 2 "" "$(refused --version)" -- --help --version
expect 2 "" "quendar: --record needs a FILE (see quendar --help)" -- --record
expect 2 "" "$(refused two.txt)" -- --play one.txt two.txt

printf 'set Timer2.Enabled 0\nset Nothing 1\n' >"$work/bad.txt"
QUENDAR_TEST_SCRIPT="Z:$work/bad.txt" expect 2 "" \
  "quendar: QUENDAR_TEST_SCRIPT line 2: unknown name 'Nothing'" --

[ $failures = 0 ] && echo "PASS: quendar.exe's command line"
exit $failures
