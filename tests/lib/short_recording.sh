#!/usr/bin/env bash
# Writes a recording of about three seconds as `quendar --record` writes one:
# the header, the paddle moved, the ball launched and flying, and at the end
# a check of the state, which QUENDAR_REPLAY works out. A window that plays
# it to its end with that check holding has played it exactly.
#
# usage: short_recording.sh QUENDAR_REPLAY VERSION OUT
set -euo pipefail
replay=$1 version=$2 out=$3

{
  echo "# Quendar recording, format 1, quendar $version"
  echo "seed 5"
  echo "at 500"
  echo "mousemove 200 250"
  echo "at 1000"
  echo "key 13"
  for t in $(seq 1020 20 3000); do
    echo "at $t"
    echo "tick Timer1"
    if [ $((t % 100)) = 0 ]; then echo "tick Timer2"; fi
  done
} >"$out.lines"
state=$("$replay" "$out.lines" | tail -n 1)
[ -n "$state" ] || { echo "short_recording.sh: $replay gave no state" >&2; exit 1; }
{ cat "$out.lines"; echo "expect $state"; } >"$out"
rm -f "$out.lines"
