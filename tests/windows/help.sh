#!/usr/bin/env bash
# The help where there is no terminal to read it, under Wine. quendar.exe /?
# started as the desktop starts a program (no standard handles, no console)
# shows it in a box: the words of --help, a paragraph or an option a line
# for the box to wrap, not the terminal's lines, naming README.txt;
# OK ends it with status 0. quendar-replay.exe in a console of its own, as
# a double-click starts it, prints its help and what it waits for, and ends
# with status 0 at Enter; /? prints that help too.
#
# Needs WINDOW_PROBE (tests/windows/window_probe.cpp built for Windows) and
# QUENDAR_REPLAY_EXE.
source "$(dirname "$0")/lib.sh"

# The text between the probe's markers.
text_of() { sed -n '/^text<<$/,/^>>text$/p' "$1" | sed '1d;$d'; }
status_of() { sed -n 's/^status=//p' "$1"; }

# A terminal's help as the box should have it: each paragraph and each
# option joined into one line, spaces squeezed, the blank lines kept.
joined() {
  awk '
    function flush() { if (block != "") print block; block = "" }
    /^$/ { flush(); print ""; next }
    /^                  / { sub(/^ +/, ""); block = block " " $0; next }
    /^  / { flush(); sub(/^ +/, ""); block = $0; row = 1; next }
    { if (row || block == "") { flush(); block = $0; row = 0 } else block = block " " $0 }
    END { flush() }' | tr -s ' '
}

"$wine_run" "$QUENDAR_EXE" --help >"$work/terminal" 2>&1 || fail "quendar.exe --help: status $?"
"$wine_run" "$WINDOW_PROBE" alone "$QUENDAR_EXE" '/?' >"$work/box" || fail "no help in a box"
text_of "$work/box" >"$work/box.txt"
[ "$(status_of "$work/box")" = 0 ] || fail "the help in a box ended with status $(status_of "$work/box")"
tr -s ' ' <"$work/box.txt" >"$work/box.lines"
joined <"$work/terminal" >"$work/terminal.lines"
diff -u "$work/terminal.lines" "$work/box.lines" >"$work/diff" ||
  fail "the box's lines are not the help's paragraphs and options, one a line, spaced as in --help:
$(cat "$work/diff")"
[ "$(tail -n 1 "$work/box.txt")" = "See README.txt beside the program for the rest." ] ||
  fail "the help in a box ends '$(tail -n 1 "$work/box.txt")'"
! grep -q 'quendar(6)' "$work/box.txt" || fail "the help in a box names a manual page"
echo "help in a box: $(wc -l <"$work/box.lines") lines where a terminal has $(wc -l <"$work/terminal")"

"$wine_run" "$QUENDAR_REPLAY_EXE" --help >"$work/replay-help" 2>&1 || fail "quendar-replay.exe --help: status $?"
"$wine_run" "$QUENDAR_REPLAY_EXE" '/?' >"$work/replay-slash" 2>&1 || fail "quendar-replay.exe /?: status $?"
cmp -s "$work/replay-help" "$work/replay-slash" || fail "quendar-replay.exe /? is not its --help"
"$wine_run" "$WINDOW_PROBE" console "$QUENDAR_REPLAY_EXE" >"$work/console" ||
  fail "quendar-replay.exe in a console of its own: $(cat "$work/console")"
{
  cat "$work/replay-help"
  printf '\nThis program reads a script typed or piped in.\nPress Enter to close this window.\n'
} >"$work/console.want"
# The console's rows, without the blank ones below the text.
text_of "$work/console" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' >"$work/console.got"
diff -u "$work/console.want" "$work/console.got" >"$work/diff" ||
  fail "quendar-replay.exe in a console of its own shows otherwise:
$(cat "$work/diff")"
[ "$(status_of "$work/console")" = 0 ] ||
  fail "quendar-replay.exe in a console of its own ended with status $(status_of "$work/console") at Enter"
echo "PASS: the game's help in a box, the replay tool's in a console of its own"
