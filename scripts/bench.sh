#!/usr/bin/env bash
# Installs what is needed, builds the benchmarks (Release) and runs them all:
# the core's costs, the real window in a private X server (Xvfb) beside a
# bare Qt window, then the game beside the floors, the least a bare program
# can do that moves what the game moves: an XCB program on the same Xvfb, a
# Wayland client under weston, a page in headless chromium. Ends with one
# table: each figure, its target, and whether it holds, and the run's time.
# The build is the `bench` preset's, in build-bench, and the page's the `web`
# preset's, in build-web; QUENDAR_BENCH_BUILD and QUENDAR_WEB_BUILD name other
# folders for them.
#
# Beside each floor it also measures the bare Qt window (the reference), which
# shows what Qt alone costs; with --before=REV, an older revision of the game
# and its page as well, built in <build>-before, each in its own column.
#
# Exits 0 when every figure was measured, whether or not it meets its target.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${QUENDAR_BENCH_BUILD:-build-bench}
web_build=${QUENDAR_WEB_BUILD:-build-web}
before_rev=
for arg; do
  case $arg in
    --before=*) before_rev=${arg#--before=} ;;
    *) echo "usage: scripts/bench.sh [--before=REV]" >&2; exit 2 ;;
  esac
done

scripts/install-deps.sh bench
cmake --preset bench -B "$build"
cmake --build "$build" -j 2
cmake --preset web -B "$web_build" >/dev/null
# The web preset's environment, which a build named by its folder lacks.
EM_CACHE=$PWD/build-web/em-cache NODE_PATH=/usr/share/nodejs \
  cmake --build "$web_build" -j 2 --target quendar_page

# The older revision, from git's own copy of it, so the work tree is left alone.
before=
if [ -n "$before_rev" ]; then
  before=$build-before
  rev=$(git rev-parse --verify "$before_rev^{commit}")
  if [ "$(cat "$before/rev" 2>/dev/null)" != "$rev" ]; then
    rm -rf "$before"
    mkdir -p "$before/src"
    git archive "$rev" | tar -x -C "$before/src"
  fi
  (cd "$before/src" && cmake --preset bench -B ../build >/dev/null && cmake --preset web -B ../web >/dev/null)
  cmake --build "$before/build" -j 2 --target quendar
  EM_CACHE=$PWD/build-web/em-cache NODE_PATH=/usr/share/nodejs \
    cmake --build "$before/web" -j 2 --target quendar_page
  echo "$rev" >"$before/rev"
fi

# A private X server, so that other X servers on the machine are left alone.
source scripts/lib/xsession.sh
start_xvfb -screen 0 1280x1024x24 || exit 1
results=$work/figures.txt
: >"$results"
# Qt wants a private runtime directory; it is not the game's setting.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
measuring_since=$SECONDS

echo "== Core (Google Benchmark)"
"$build/bench/quendar-core-bench" --results="$results"
echo
echo "== The window's pace (in-process, $DISPLAY)"
"$build/bench/quendar-cadence" --results="$results"
echo
echo "== The real binary and the reference window, watched from outside ($DISPLAY)"
"$build/bench/quendar-window-probe" --results="$results" --startup-runs=5 --rest-seconds=4 \
  --flight-seconds=6 --reference="$build/bench/quendar-reference-window" "$build/shell/quendar"

# Runs a probe with its figures named PREFIX.<name> in the results.
prefixed() {
  local prefix=$1 own=$work/$1.txt
  shift
  "${@//@RESULTS@/$own}"
  sed "s/^/$prefix./" "$own" >>"$results"
}

floor_probe() {  # results game
  "$build/bench/quendar-floor-probe" --results="$1" --server-pid="$xvfb_pid" \
    "$2" "$build/bench/quendar-floor-xcb"
}
echo
echo "== The real binary beside the XCB floor, turn about ($DISPLAY)"
floor_probe "$results" "$build/shell/quendar"
echo
echo "== The bare Qt window beside the XCB floor, turn about ($DISPLAY)"
prefixed qt floor_probe @RESULTS@ "$build/bench/quendar-reference-window"
if [ -n "$before" ]; then
  echo
  echo "== The game at $before_rev beside the XCB floor, turn about ($DISPLAY)"
  prefixed before floor_probe @RESULTS@ "$before/build/shell/quendar"
fi

echo
echo "== What recording costs the real binary at rest, turn about ($DISPLAY)"
bash bench/record_cost.sh "$build/shell/quendar" "$results"

echo
echo "== The real binary on Wayland (weston) beside the Wayland floor and beside X11, turn about"
bash bench/wayland_cpu.sh "$build/shell/quendar" "$build/bench/quendar-floor-wayland" "$results"
echo
echo "== The bare Qt window on Wayland beside the Wayland floor and beside X11, turn about"
prefixed qt bash bench/wayland_cpu.sh "$build/bench/quendar-reference-window" \
  "$build/bench/quendar-floor-wayland" @RESULTS@
if [ -n "$before" ]; then
  echo
  echo "== The game at $before_rev on Wayland beside the Wayland floor and beside X11, turn about"
  prefixed before bash bench/wayland_cpu.sh "$before/build/shell/quendar" \
    "$build/bench/quendar-floor-wayland" @RESULTS@
fi

for desktop in gnome kwin; do
  echo
  echo "== The real binary on $desktop's own compositor beside the Wayland floor, turn about"
  bash bench/desktop_cpu.sh "$desktop" "$build/shell/quendar" "$build/bench/quendar-floor-wayland" "$results"
done

echo
echo "== The page in headless chromium beside the floor page, turn about"
NODE_PATH=tests/web/node_modules node bench/web_probe.js --results="$results" \
  "$web_build/web/quendar.html" "$build/bench/floor_page.html"
if [ -n "$before" ]; then
  echo
  echo "== The page at $before_rev beside the floor page, turn about"
  prefixed before env NODE_PATH=tests/web/node_modules node bench/web_probe.js --results=@RESULTS@ \
    "$before/web/web/quendar.html" "$build/bench/floor_page.html"
fi

load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# name | what | unit | at most (<=), at least (>=), within (in), reference
# only (ref) or no target (none) | target(s) | decimals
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
startup.painted_ms|Real binary: exec to window shown and painted (median of 5)|ms|<=|150|1
reference.startup.painted_ms|  the same for the reference Qt window|ms|ref||1
rss.peak_mib|Real binary: peak resident set size|MiB|<=|40|1
reference.rss.peak_mib|  the same for the reference Qt window|MiB|ref||1
x11.game.rest_pct|X11 at rest: game + Xvfb (median of 3)|% of a core|ref||2
x11.floor.rest_pct|  XCB floor + Xvfb, 79x80 picture moved 20/s|% of a core|ref||2
x11.rest_ratio|  ratio, game to floor||<=|1.5|2
x11.game.flight_pct|X11 in flight: game + Xvfb (median of 3)|% of a core|ref||2
x11.floor.flight_pct|  XCB floor + Xvfb, moves 20/s + 50/s|% of a core|ref||2
x11.flight_ratio|  ratio, game to floor||<=|2|2
x11.game.startup_ms|X11 start-up: exec to first painted frame, game (median of 7)|ms|ref||1
x11.floor.startup_ms|  the same for the XCB floor|ms|ref||1
x11.startup_ratio|  ratio, game to floor||<=|2|2
x11.game.peak_mib|Game: peak memory (VmHWM) over the runs beside the floor|MiB|<=|32|1
record.plain.rest_pct|Recording at rest: the game (median of 5)|% of a core|ref||2
record.rec.rest_pct|  the game with --record|% of a core|ref||2
record.rest_ratio|  ratio, recording to not||<=|1.05|3
record.rest_kb_per_min|  size of a recording, a minute at rest|kB|ref||1
wayland.game.rest_pct|Wayland at rest: game + weston headless (median of 3)|% of a core|ref||2
wayland.floor.rest_pct|  Wayland floor + weston headless|% of a core|ref||2
wayland.rest_ratio|  ratio, game to floor||<=|2|2
wayland.x11.rest_pct|  the game + Xvfb, same minutes|% of a core|ref||2
wayland.rest_x11_ratio|  ratio, game on Wayland to game on X11||<=|2|2
wayland.game.flight_pct|Wayland in flight: game + weston on X11 + Xvfb (median of 3)|% of a core|ref||2
wayland.floor.flight_pct|  Wayland floor + weston on X11 + Xvfb|% of a core|ref||2
wayland.flight_ratio|  ratio, game to floor||none||2
gnome.game.own_pct|GNOME Shell (mutter) at rest, software rendering: the game as its player gets it|% of a core|ref||2
gnome.game.compositor_pct|  GNOME Shell (mutter) compositing it, with Xwayland (median of 3)|% of a core|ref||2
gnome.other.own_pct|  the game through native Wayland|% of a core|ref||2
gnome.other.compositor_pct|  GNOME Shell (mutter) compositing it|% of a core|ref||2
gnome.floor.own_pct|  the Wayland floor|% of a core|ref||2
gnome.floor.compositor_pct|  GNOME Shell (mutter) compositing the floor|% of a core|ref||2
gnome.idle.compositor_pct|  GNOME Shell (mutter) with no client|% of a core|ref||2
kwin.game.own_pct|KWin at rest, software rendering: the game as its player gets it|% of a core|ref||2
kwin.game.compositor_pct|  KWin compositing it, with Xwayland (median of 3)|% of a core|ref||2
kwin.other.own_pct|  the game through Xwayland|% of a core|ref||2
kwin.other.compositor_pct|  KWin compositing it|% of a core|ref||2
kwin.floor.own_pct|  the Wayland floor|% of a core|ref||2
kwin.floor.compositor_pct|  KWin compositing the floor|% of a core|ref||2
kwin.idle.compositor_pct|  KWin with no client|% of a core|ref||2
web.size_kb|Page: size of the one file quendar.html|KB|<=|300|1
web.game.rest_pct|Page at rest: browser with the game (median of 5)|% of a core|ref||2
web.floor.rest_pct|  browser with the floor page, moves 20/s|% of a core|ref||2
web.rest_ratio|  ratio, game to floor||<=|1.2|2
web.game.flight_pct|Page in flight: browser with the game (median of 5)|% of a core|ref||2
web.floor.flight_pct|  browser with the floor page, moves 20/s + 50/s|% of a core|ref||2
web.flight_ratio|  ratio, game to floor||<=|1.2|2
web.first_frame_ms|Page: opening the file, warm browser, to first frame (median of 7)|ms|<=|500|1
web.floor.first_frame_ms|  the same for the floor page|ms|ref||1
'

echo
minutes() { echo "$(($1 / 60)) min $(($1 % 60)) s"; }
echo "== Quendar benchmarks: $(nproc) cores, load average $load_before before, $load_after after;" \
  "measured in $(minutes $((SECONDS - measuring_since))), $(minutes "$SECONDS") with the builds"
echo
# Columns: this build; the bare Qt window in the game's place, where it was
# measured; the older revision, where it was.
awk -v table="$table" -v before="${before_rev:+at $before_rev}" '
  NR == FNR { value[$1] = $2; next }
  function shown(key, unit, dec) {
    return key in value ? sprintf("%." dec "f %s", value[key] + 0, unit) : ""
  }
  END {
    printf "| %-62s | %18s | %18s | %18s | %24s | %-5s |\n", "Figure", "Measured", "Bare Qt window",
           before ? "Before, " substr(before, 4, 10) : "Before", "Target", "Holds"
    printf "|%s|%s|%s|%s|%s|%s|\n", "----------------------------------------------------------------",
           "--------------------", "--------------------", "--------------------",
           "--------------------------", "-------"
    n = split(table, rows, "\n")
    missing = 0
    for (i = 1; i <= n; i++) {
      if (rows[i] == "") continue
      split(rows[i], f, "|")
      key = f[1]; unit = f[3]; op = f[4]; split(f[5], t, " "); dec = f[6]
      if (!(key in value)) { measured = "missing"; holds = "?"; missing = 1 }
      else {
        v = value[key] + 0
        measured = shown(key, unit, dec)
        if (op == "<=") ok = v <= t[1]
        else if (op == ">=") ok = v >= t[1]
        else if (op == "in") ok = v >= t[1] && v <= t[2]
        holds = op == "ref" || op == "none" ? "-" : ok ? "yes" : "NO"
      }
      if (op == "ref") target = "(reference)"
      else if (op == "none") target = "(none)"
      else if (op == "in") target = sprintf("%s to %s", t[1], t[2])
      else target = sprintf("%s %s %s", op == "<=" ? "at most" : "at least", t[1], unit)
      printf "| %-62s | %18s | %18s | %18s | %24s | %-5s |\n", f[2], measured,
             shown("qt." key, unit, dec), shown("before." key, unit, dec), target, holds
    }
    exit missing
  }' "$results" /dev/null
