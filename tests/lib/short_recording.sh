#!/usr/bin/env bash
# Writes a recording of five seconds as `quendar --record` writes one: the
# header, the skull wandering, the paddle moved, the ball launched and flying,
# and at the end a check of the state, which QUENDAR_REPLAY works out. No
# ending comes, so no box opens: a window that plays it to its end with that
# check holding has played it exactly, by itself.
#
# usage: short_recording.sh QUENDAR_REPLAY VERSION OUT
set -euo pipefail
replay=$1 version=$2 out=$3

{
  echo "# Quendar recording, format 1, quendar $version"
  echo "seed 5"
  for t in $(seq 20 20 5000); do
    echo "at $t"
    if [ "$t" = 500 ]; then echo "mousemove 200 250"; fi
    if [ "$t" = 3000 ]; then echo "key 13"; fi
    if [ "$t" -gt 3000 ]; then echo "tick Timer1"; fi
    if [ $((t % 100)) = 0 ]; then echo "tick Timer2"; fi
  done
} >"$out.lines"
"$replay" "$out.lines" >"$out.states"
if grep -v '"messages":\[\]}$' "$out.states" >&2; then
  echo "short_recording.sh: the game ended; a recording to watch by itself must not" >&2
  exit 1
fi
{ cat "$out.lines"; echo "expect $(tail -n 1 "$out.states")"; } >"$out"
rm -f "$out.lines" "$out.states"
