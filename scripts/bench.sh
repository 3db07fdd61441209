#!/usr/bin/env bash
# Installs what is needed, builds the benchmarks (Release) and runs them all:
# the core's costs, the real window in a private X server (Xvfb), the real
# binary under weston beside it, then the page in headless chromium beside a
# reference page. Ends with one table: each figure, its target, and whether it
# holds.
# The build is the `bench` preset's, in build-bench.
#
# Exits 0 when every figure was measured, whether or not it meets its target.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-bench

scripts/install-deps.sh bench
cmake --preset bench
cmake --build --preset bench

# A private X server, so that other X servers on the machine are left alone.
source scripts/lib/xsession.sh
start_xvfb -screen 0 1024x768x24 || exit 1
results=$work/figures.txt
: >"$results"
# Qt wants a private runtime directory; it is not the game's setting.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

load_before=$(cut -d' ' -f1-3 /proc/loadavg)

echo "== Core (Google Benchmark)"
"$build/bench/quendar-core-bench" --results="$results"
echo
echo "== The window's pace (in-process, $DISPLAY)"
"$build/bench/quendar-cadence" --results="$results"
echo
echo "== The real binary and the reference window, watched from outside ($DISPLAY)"
"$build/bench/quendar-window-probe" --results="$results" \
  --reference="$build/bench/quendar-reference-window" "$build/shell/quendar"

echo
echo "== The real binary on Wayland (weston) beside X11 (Xvfb), fresh starts turn about"
bash bench/wayland_cpu.sh "$build/shell/quendar" "$results"

echo
echo "== The page in headless chromium, beside a reference page"
cmake --preset web >/dev/null
cmake --build --preset web --target quendar_page
NODE_PATH=web/node_modules node bench/web_probe.js --results="$results" \
  build-web/web/quendar.html bench/reference_page.html

load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# name | what | unit | at most (<=), at least (>=), within (in) or reference
# only (ref) | target(s) | decimals
table='
BM_Timer1Timer.ns|Core: one Timer1Timer step, ball in flight (median)|ns|<=|200|1
BM_ReplayAdvance.virtual_h_per_s|Core: replay event loop, ball in flight (median)|virtual h/s|>=|20|1
cadence.ball.ratio|Window: ball steps/s over 10 s, ratio to 50/s||in|0.99 1.01|4
cadence.ball.p99_ms|Window: ball gap between steps, 99th percentile|ms|<=|25|1
cadence.flame.ratio|Window: flame steps/s over 10 s, ratio to 20/s||in|0.99 1.01|4
cadence.flame.p99_ms|Window: flame gap between steps, 99th percentile|ms|<=|62.5|1
cadence.skull.ratio|Window: skull steps/s over 10 s, ratio to 20/s||in|0.99 1.01|4
cadence.skull.p99_ms|Window: skull gap between steps, 99th percentile|ms|<=|62.5|1
cpu.flight_inprocess_pct|Window in-process: CPU while the ball flies 10 s|% of a core|<=|2|2
cpu.flight_pct|Real binary: CPU while the ball flies|% of a core|<=|2|2
reference.cpu.flight_pct|  the same for the reference Qt window|% of a core|ref||2
cpu.rest_pct|Real binary: CPU while the ball rests (median of 3)|% of a core|<=|0.5|2
reference.cpu.rest_pct|  the same for the reference Qt window|% of a core|ref||2
startup.painted_ms|Real binary: exec to window shown and painted (median of 10)|ms|<=|150|1
reference.startup.painted_ms|  the same for the reference Qt window|ms|ref||1
rss.peak_mib|Real binary: peak resident set size|MiB|<=|40|1
reference.rss.peak_mib|  the same for the reference Qt window|MiB|ref||1
web.size_kb|Page: size of the one file quendar.html|KB|<=|300|1
web.reference.cpu_pct|Browser: reference page, a 79x79 picture moved 20/s|% of a core|ref||2
web.cpu.rest_pct|Browser: the page while the ball rests|% of a core|ref||2
web.cpu.rest_ratio|  ratio to the reference page||<=|1.2|2
web.cpu.flight_pct|Browser: the page while the ball flies|% of a core|ref||2
web.cpu.flight_ratio|  ratio to the reference page||<=|1.2|2
web.first_frame_ms|Page: opening the file, warm browser, to first frame (median of 7)|ms|<=|500|1
web.reference.first_frame_ms|  the same for the reference page|ms|ref||1
wayland.x11.rest_pct|X11, same run: CPU while the ball rests (median of 3)|% of a core|ref||2
wayland.weston.rest_pct|Wayland, weston headless: the same|% of a core|ref||2
wayland.rest_ratio|Wayland at rest, ratio to X11||<=|1.3|2
wayland.x11.flight_pct|X11, same run: CPU in the first 1.5 s of flight (6 starts)|% of a core|ref||2
wayland.weston.flight_pct|Wayland, weston on its X11 back end: the same|% of a core|ref||2
wayland.flight_ratio|Wayland in flight, ratio to X11||<=|1.3|2
'

echo
echo "== Quendar benchmarks: $(nproc) cores, load average $load_before before, $load_after after"
echo
awk -v table="$table" '
  NR == FNR { value[$1] = $2; next }
  END {
    printf "| %-62s | %18s | %24s | %-5s |\n", "Figure", "Measured", "Target", "Holds"
    printf "|%s|%s|%s|%s|\n", "----------------------------------------------------------------",
           "--------------------", "--------------------------", "-------"
    n = split(table, rows, "\n")
    missing = 0
    for (i = 1; i <= n; i++) {
      if (rows[i] == "") continue
      split(rows[i], f, "|")
      key = f[1]; unit = f[3]; op = f[4]; split(f[5], t, " "); dec = f[6]
      if (!(key in value)) { measured = "missing"; holds = "?"; missing = 1 }
      else {
        v = value[key] + 0
        measured = sprintf("%." dec "f %s", v, unit)
        if (op == "<=") ok = v <= t[1]
        else if (op == ">=") ok = v >= t[1]
        else if (op == "in") ok = v >= t[1] && v <= t[2]
        holds = op == "ref" ? "-" : ok ? "yes" : "NO"
      }
      if (op == "ref") target = "(reference)"
      else if (op == "in") target = sprintf("%s to %s", t[1], t[2])
      else target = sprintf("%s %s %s", op == "<=" ? "at most" : "at least", t[1], unit)
      printf "| %-62s | %18s | %24s | %-5s |\n", f[2], measured, target, holds
    }
    exit missing
  }' "$results" /dev/null
