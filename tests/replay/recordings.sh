#!/usr/bin/env bash
# The recordings of tests/recordings/expected.tsv through quendar-replay: its
# exit status and the first line it says on standard error; where it plays
# one through, the state lines it prints.
#
# usage: recordings.sh QUENDAR_REPLAY [EMULATOR...]
set -euo pipefail
tool=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$here/../recordings/cases.sh" "$work"
golden_out=$here/golden/recording.expected

failures=0
while IFS=$'\t' read -r file status message _ tool_status tool_message; do
  [ "$tool_status" = "=" ] && tool_status=$status
  [ "$tool_message" = "=" ] && tool_message=$message
  [ "$tool_message" = "-" ] && tool_message=
  got=0
  "$@" "$tool" "$work/$file" >"$work/out" 2>"$work/err" || got=$?
  said=$(head -n 1 "$work/err")
  problems=
  [ "$got" = "$tool_status" ] || problems+=" status $got, wanted $tool_status;"
  [ "$said" = "$tool_message" ] || problems+=" said '$said', wanted '$tool_message';"
  if [ "$tool_status" = 0 ]; then
    if [ -s "$work/$file" ]; then
      cmp -s "$work/out" "$golden_out" || problems+=" printed otherwise than good.replay;"
    else
      [ "$(cat "$work/out")" = "$(head -n 1 "$golden_out")" ] ||
        problems+=" printed more or other than the state at start-up;"
    fi
  fi
  if [ -n "$problems" ]; then
    echo "FAIL $file:$problems"
    failures=$((failures + 1))
  else
    echo "ok   $file: status $got${said:+, $said}"
  fi
done < <(grep -v '^#' "$here/../recordings/expected.tsv")
[ "$failures" = 0 ] || { echo "$failures of the recordings went otherwise"; exit 1; }
