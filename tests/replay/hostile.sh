#!/usr/bin/env bash
# Input that is no recording or script at all, or output that cannot be
# written, through quendar-replay and through the window's --play: each row's
# exit status and what it says on standard error, and its peak memory (GNU
# time's %M): within a generous bound, and for a long recording (50 MB)
# less than half its size above the peak for a recording of a second, which
# a program that read its input whole would exceed. The window runs with a
# display nobody serves: a file it accepts is checked whole, and then it
# ends with status 1 at the display, so its peak is the check's. Prints each
# row's figures as it goes.
#
# Set by the test: QUENDAR_REPLAY, QUENDAR (the window, if built),
# LONG_RECORDING (tests/lib/long_recording.cpp), EMULATOR (wine-run.sh in
# the Windows build, whose rows take the column "under Wine"),
# MEMORY_BOUND_MB (100 unless given), LONG_HOURS (the long recording's play,
# 20 unless given) and CHECK_MEMORY (no: the figures are printed only).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bound_kb=$((${MEMORY_BOUND_MB:-100} * 1024))
wine=
case ${EMULATOR:-} in *wine*) wine=yes ;; esac
[ -x /usr/bin/time ] || { echo "FAIL: no GNU time (Debian package time)"; exit 1; }

# What the rows' commands use.
export T="${EMULATOR:-} $QUENDAR_REPLAY" Q="${EMULATOR:-} ${QUENDAR:-}"
export dir=$work/folder good=$here/golden/recording.replay long=$work/long.replay
export clock=$work/clock.replay escape=$work/escape.replay named=$work/$'\e]0;owned\a.replay'
mkdir "$dir"
printf 'at 2147483647\nadvance 1\n' >"$clock"
# A line that asks the terminal to type its cursor's place into the input.
printf '# Quendar recording, format 1, quendar 2.0\nhold dismiss\nkey 1\033[6n\n' >"$escape"
began=$SECONDS
${EMULATOR:-} "$LONG_RECORDING" "${LONG_HOURS:-20}" "$long"
echo "made the long recording: ${LONG_HOURS:-20} hours' play, $(($(wc -c <"$long") / 1000000)) MB, in $((SECONDS - began)) s"
if [ "${CHECK_MEMORY:-yes}" = no ]; then echo "memory is printed, not checked"; fi
nobody=99
while [ -e "/tmp/.X11-unix/X$nobody" ] || [ -e "/tmp/.X$nobody-lock" ]; do nobody=$((nobody + 1)); done
export DISPLAY=:$nobody
unset WAYLAND_DISPLAY

# One row a line, its columns separated by "|": who, the class of input,
# the command (standard output to /dev/null and standard input an empty pipe
# unless it says otherwise), the exit status, the one line said on standard
# error (- for none) with {dir}, {escape}, {named}, {nobody} standing
# for those, and the line said under Wine: = the same, - where the row does
# not apply there (and why).
rows=$(cat <<'TABLE'
tool | a directory | $T "$dir" | 2 | quendar-replay: cannot read '{dir}': Is a directory | quendar-replay: cannot read '{dir}': it is a folder
tool | a directory on standard input | $T < "$dir" | 2 | quendar-replay: cannot read standard input: Is a directory | - (Wine hands a program a folder as an empty file)
tool | a device | $T /dev/zero | 2 | quendar-replay: cannot read '/dev/zero': a device, not a file | =
tool | a device on standard input | $T < /dev/zero | 2 | line 1: line longer than 4096 bytes | =
tool | standard input closed | $T <&- | 2 | line 1: cannot read: Bad file descriptor | line 1: cannot read: Invalid function
tool | output to a full disk | $T "$good" > /dev/full | 4 | quendar-replay: cannot write the output: No space left on device | quendar-replay: cannot write the output: Disk full
tool | standard output closed | $T "$good" >&- | 4 | quendar-replay: cannot write the output: Bad file descriptor | quendar-replay: cannot write the output: Invalid handle
tool | a recording of a second | $T "$good" | 0 | - | =
tool | a long recording | $T "$long" | 0 | - | - (its 500 MB of output take Wine over a minute)
tool | the clock past its bound | $T "$clock" | 2 | line 2: advance 1 would take the clock past 2147483647 ms, the most a script may run | =
tool | a terminal escape in a line | $T "$escape" | 2 | line 3: '1\x1b[6n' is not a whole decimal number | =
tool | a terminal escape in a name | $T "$named" | 2 | quendar-replay: cannot read '{named}': No such file or directory | quendar-replay: cannot read '{named}': Invalid name
window | a directory | $Q --play "$dir" | 2 | quendar: cannot read '{dir}': Is a directory | quendar: cannot read '{dir}': it is a folder
window | a directory on standard input | $Q --play - < "$dir" | 2 | quendar: cannot read standard input: Is a directory | - (Wine hands a program a folder as an empty file)
window | a device | $Q --play /dev/zero | 2 | quendar: cannot read '/dev/zero': a device, not a file | =
window | a device on standard input | $Q --play - < /dev/zero | 2 | quendar: standard input line 1: line longer than 4096 bytes | =
window | standard input closed | $Q --play - <&- | 2 | quendar: standard input line 1: cannot read: Bad file descriptor | quendar: standard input line 1: cannot read: Invalid function
window | a recording of a second | $Q --play "$good" | 1 | quendar: cannot open the X display ":{nobody}"; run it on a desktop, or without one under a virtual display: xvfb-run -a quendar | quendar: cannot open the window
window | a long recording | $Q --play "$long" | 1 | quendar: cannot open the X display ":{nobody}"; run it on a desktop, or without one under a virtual display: xvfb-run -a quendar | quendar: cannot open the window
window | a long recording on a pipe | $Q --play - < <(cat "$long") | 1 | quendar: cannot open the X display ":{nobody}"; run it on a desktop, or without one under a virtual display: xvfb-run -a quendar | quendar: cannot open the window
window | a terminal escape in a line | $Q --play "$escape" | 2 | quendar: '{escape}' line 3: '1\x1b[6n' is not a whole decimal number | =
window | a terminal escape in a name | $Q --play "$named" | 2 | quendar: cannot read '{named}': No such file or directory | quendar: cannot read '{named}': Invalid name
TABLE
)

# The names as a message quotes them: control bytes escaped.
shown_named=$(dirname "$named")/'\x1b]0;owned\x07.replay'
trim() {
  local s=$1
  s=${s#"${s%%[! ]*}"}
  printf '%s' "${s%"${s##*[! ]}"}"
}
failures=0
declare -A small_kb
printf '%-6s  %-32s  %6s  %8s  %7s  %s\n' who input status 'peak MB' 'time s' 'said'
while IFS='|' read -r who class command status native under_wine; do
  who=$(trim "$who") class=$(trim "$class") command=$(trim "$command") status=$(trim "$status")
  native=$(trim "$native") under_wine=$(trim "$under_wine")
  [ "$who" = window ] && [ -z "${QUENDAR:-}" ] && continue
  wanted=$native
  if [ -n "$wine" ]; then
    case $under_wine in
      -*)
        reason=${under_wine#- (}
        echo "-       $class: not under Wine: ${reason%)}"
        continue
        ;;
      =) ;;
      *) wanted=$under_wine ;;
    esac
  fi
  [ "$wanted" = - ] && wanted=
  wanted=${wanted//\{dir\}/$dir}
  wanted=${wanted//\{escape\}/$escape}
  wanted=${wanted//\{named\}/$shown_named}
  wanted=${wanted//\{nobody\}/$nobody}
  got=0
  /usr/bin/time -q -f '%M %e' -o "$work/time" timeout 300 bash -c "$command" \
    < <(:) >/dev/null 2>"$work/err" || got=$?
  read -r peak_kb seconds <"$work/time"
  said=$(tail -n 1 "$work/err")
  printf '%-6s  %-32s  %6s  %8s  %7s  %s\n' "$who" "$class" "$got" "$((peak_kb / 1024))" "$seconds" "$said"
  problems=
  [ "$got" = "$status" ] || problems+=" status $got, wanted $status;"
  [ "$said" = "$wanted" ] || problems+=" said '$said', wanted '$wanted';"
  # Under Wine, /dev/zero on standard input passes for a terminal, and the
  # tool says first that it reads a script from one.
  if [ "$(wc -l <"$work/err")" -gt 1 ]; then
    if [ -n "$wine" ]; then
      head -n -1 "$work/err" | sed 's/^/        also said: /'
    else
      problems+=" said more than one line: $(head -n 1 "$work/err");"
    fi
  fi
  # Streamed: the long recording may take less than half its size more than
  # a recording of a second does.
  case $class in
    "a recording of a second") small_kb[$who]=$peak_kb ;;
    "a long recording"*)
      grown_kb=$((peak_kb - ${small_kb[$who]}))
      echo "        that is $((grown_kb / 1024)) MB more than for the recording of a second"
      [ "$grown_kb" -le $(($(wc -c <"$long") / 2048)) ] || [ "${CHECK_MEMORY:-yes}" = no ] ||
        problems+=" took $((grown_kb / 1024)) MB more than for a recording of a second;"
      ;;
  esac
  [ "$peak_kb" -le "$bound_kb" ] || [ "${CHECK_MEMORY:-yes}" = no ] ||
    problems+=" peak memory $((peak_kb / 1024)) MB, over ${MEMORY_BOUND_MB:-100} MB;"
  if [ -n "$problems" ]; then
    echo "FAIL $who, $class:$problems"
    failures=$((failures + 1))
  fi
done <<<"$rows"
[ "$failures" = 0 ] || { echo "$failures rows went otherwise"; exit 1; }
echo "PASS: every hostile input refused or taken as the table says"
