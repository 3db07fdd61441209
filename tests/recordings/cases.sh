#!/usr/bin/env bash
# cases.sh DIR: makes in DIR the recordings that expected.tsv lists, each
# from one real recording (tests/replay/golden/recording.replay: a second of
# play, a box, a check beneath it and one at the end), damaged one way.
set -euo pipefail
dir=$1
golden=$(dirname "${BASH_SOURCE[0]}")/../replay/golden/recording.replay
mkdir -p "$dir"

# The lines the cases change, as they must be.
line() { sed -n "$1p" "$golden"; }
if ! { [ "$(line 1)" = "# Quendar recording, format 1, quendar 2.0" ] &&
  [ "$(line 10)" = "tick Timer1" ] && [ "$(line 18)" = "tick Timer2" ] &&
  [ "$(wc -l <"$golden")" = 26 ] && line 26 | grep -q '^expect {"t":950,.*"Image1":{"Left":62,'; }; then
  echo "cases.sh: $golden is not the recording the cases are made from" >&2
  exit 1
fi

# edited N FORMAT: the recording with line N replaced by printf's FORMAT.
edited() {
  head -n $(($1 - 1)) "$golden"
  # shellcheck disable=SC2059
  printf "$2"
  tail -n +$(($1 + 1)) "$golden"
}

cp "$golden" "$dir/good.replay"
{ printf '\357\273\277'; cat "$golden"; } >"$dir/bom-first.replay"
edited 1 '# Quendar recording, format x\n' >"$dir/format-x.replay"
edited 1 '# Quendar recording, format 2, quendar 9.0\n' >"$dir/newer.replay"
edited 10 'tick Timer9\n' >"$dir/damaged.replay"
# Torn in the middle of its closing check, as a write cut short leaves it.
head -c $(($(wc -c <"$golden") - 200)) "$golden" >"$dir/cut.replay"
# The closing check with the skull a pixel to the right.
{ head -n 25 "$golden"; line 26 | sed 's/"Image1":{"Left":62,/"Image1":{"Left":63,/'; } >"$dir/desync.replay"
: >"$dir/empty.replay"
tail -n +2 "$golden" >"$dir/no-header.replay"
# A terminal's title set, the screen cleared, a bell, and a byte-order mark.
edited 18 'tick Timer2\033]0;owned\007\033[2J\357\273\277\n' >"$dir/escapes.replay"
