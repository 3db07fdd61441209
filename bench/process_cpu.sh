# Sourced by the benchmark scripts that count the CPU of whole process trees
# (bench/wayland_cpu.sh, bench/desktop_cpu.sh).

# $1 and every process below it.
tree() {
  ps -e -o pid=,ppid= | awk -v root="$1" '
    { parent[$1] = $2 }
    END { for (p in parent) for (q = p; q > 1; q = parent[q]) if (q == root) { print p; break } }'
}
# Nanoseconds of CPU of every thread of the given processes so far.
cpu_ns() {
  local p
  for p in "$@"; do cat /proc/"$p"/task/*/schedstat 2>/dev/null || true; done |
    awk '{ s += $1 } END { printf "%.0f\n", s }'
}
now_ns() { date +%s%N; }
pct() { awk -v c="$1" -v t="$2" 'BEGIN { printf "%.4f\n", 100 * c / t }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }
