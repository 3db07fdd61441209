#!/usr/bin/env bash
# What recording costs a game at rest: the real binary with and without
# --record on the same X server, fresh starts, turn about, three rounds; CPU
# of the game's process from /proc/<pid>/task/*/schedstat, 4 s from 2 s after
# start. Also the recording's size a minute at rest.
#
# usage: record_cost.sh GAME [RESULTS]   (DISPLAY set to the X server to use)
set -euo pipefail
game=$1
results=${2:-/dev/null}
rounds=5 settle=2 seconds=5
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cpu_ns() {  # the process's CPU so far, all threads
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { print sum + 0 }'
}

# run ARGS...: prints the game's CPU in % of a core while at rest.
run() {
  "$game" "$@" >/dev/null 2>&1 &
  local pid=$! before after
  sleep "$settle"
  before=$(cpu_ns "$pid")
  sleep "$seconds"
  after=$(cpu_ns "$pid")
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null || true
  awk -v a="$before" -v b="$after" -v s="$seconds" 'BEGIN { printf "%.3f\n", (b - a) / (s * 1e7) }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

plain=() recording=()
for round in $(seq "$rounds"); do
  plain+=("$(run)")
  rm -f "$scratch/rest.replay"
  recording+=("$(run --record "$scratch/rest.replay")")
  bytes=$(wc -c <"$scratch/rest.replay")
  echo "round $round: plain ${plain[-1]} %, recording ${recording[-1]} %, $bytes bytes in $((settle + seconds)) s"
done
p=$(printf '%s\n' "${plain[@]}" | median)
r=$(printf '%s\n' "${recording[@]}" | median)
kb_per_min=$(awk -v b="$bytes" -v s="$((settle + seconds))" 'BEGIN { printf "%.1f", b / s * 60 / 1000 }')
ratio=$(awk -v p="$p" -v r="$r" 'BEGIN { printf "%.3f", (p > 0 ? r / p : 0) }')
echo "at rest: plain $p %, recording $r %, ratio $ratio; $kb_per_min kB a minute"
{
  echo "record.plain.rest_pct $p"
  echo "record.rec.rest_pct $r"
  echo "record.rest_ratio $ratio"
  echo "record.rest_kb_per_min $kb_per_min"
} >>"$results"
