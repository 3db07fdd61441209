#!/usr/bin/env bash
# wine-run.sh PROGRAM.exe [ARGS...]: runs a Windows program under Wine with no
# display, no first-run dialogs and no debug chatter, so that its standard
# output, error and exit status are the program's own. The cross build's
# tests run through it.
# wine-run.sh --prefix: just sets the prefix up, leaving no session running.
# wine-run.sh --copy-prefix DEST: makes DEST a prefix of its own as a copy of
#   this one (set up first if need be), unless DEST already is a prefix: a copy
#   takes seconds where setting one up takes a quarter of a minute.
# wine-run.sh --ready: sets the prefix up and starts its session.
# wine-run.sh --stop: ends the prefix's Wine server and waits for it.
#
# The prefix is $WINEPREFIX (scripts/test.sh makes one in a scratch folder),
# else one per user under $TMPDIR. It is set up on first use, under a lock,
# because Wine's own first-run messages would land in the output of whichever
# test came first.
#
# With QUENDAR_WINE_DISPLAY set, programs get that X display instead of none.
# A Wine session keeps the display it started with, and one started without
# any can never open a window, so a prefix is used either always with a
# display (the window tests have one of their own) or never.
set -euo pipefail

wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
if [ ! -x "$wine" ]; then
  echo "wine-run.sh: no wine64 (Debian package wine64)" >&2
  exit 127
fi

export WINEPREFIX=${WINEPREFIX:-${TMPDIR:-/tmp}/quendar-wine-$(id -u)}
export WINEDEBUG=-all
# No Mono or Gecko installer on first run: nothing here needs .NET or HTML.
# No menu entries or file types on this machine's own desktop for what a
# test installs in a prefix (winemenubuilder).
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset WAYLAND_DISPLAY
if [ -n "${QUENDAR_WINE_DISPLAY:-}" ]; then
  export DISPLAY=$QUENDAR_WINE_DISPLAY
else
  unset DISPLAY
fi

wineserver=$(command -v wineserver || true)
[ -n "$wineserver" ] || wineserver=/usr/lib/wine/wineserver

if [ "${1:-}" = --stop ]; then
  if [ -d "$WINEPREFIX" ]; then
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
  fi
  exit 0
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      "$wine" wineboot --init </dev/null >/dev/null 2>&1 9>&- || true
      # The registry files appear only once the server has written them.
      "$wineserver" -w 9>&- || true
    fi
  ) 9>"$WINEPREFIX.lock"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine-run.sh: could not set up the Wine prefix $WINEPREFIX" >&2
    exit 127
  fi
fi
[ "${1:-}" = --prefix ] && exit 0
if [ "${1:-}" = --copy-prefix ]; then
  dest=${2:?wine-run.sh --copy-prefix DEST}
  if [ ! -f "$dest/system.reg" ]; then
    (
      flock 9
      rm -rf "$dest.new"
      cp -a "$WINEPREFIX/." "$dest.new" 9>&-
      rm -rf "$dest"
      mv "$dest.new" "$dest"
    ) 9>"$WINEPREFIX.lock"
  fi
  exit 0
fi

# The first program in a fresh Wine session starts Wine's services, which
# keep its standard output and error open for as long as they run: whoever
# reads them (a test) would wait for the session to end. So a fresh session
# starts them here, on /dev/null, and is kept for a minute after its last
# program, so that a test suite pays for starting it once.
(
  flock 9
  if "$wineserver" -p60 >/dev/null 2>&1 9>&-; then  # no session was running
    "$wine" wineboot </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$WINEPREFIX.lock"
[ "${1:-}" = --ready ] && exit 0

# Wine itself fails about once in a thousand starts on a busy machine: the
# program never runs (status 1, not a byte of output), or Wine's loader trips
# glibc's "Inconsistency detected by ld.so" as the process ends (status 127).
# Neither is the program's doing, so a program without a display whose
# standard input can be given again (a file, or /dev/null) runs with its output
# held, and such a run is tried again, up to three times. A window's process
# is the test's own to watch and kill, so it runs as it is.
if [ -n "${QUENDAR_WINE_DISPLAY:-}" ] ||
  { [ "$(readlink -f /proc/self/fd/0)" != /dev/null ] && [ ! -f /dev/stdin ]; }; then
  exec "$wine" "$@"
fi
held=$(mktemp -d)
trap 'rm -rf "$held"' EXIT
cat >"$held/in"  # nothing, from /dev/null
for _ in 1 2 3; do
  status=0
  "$wine" "$@" <"$held/in" >"$held/out" 2>"$held/err" || status=$?
  if [ "$status" = 1 ] && [ ! -s "$held/out" ] && [ ! -s "$held/err" ]; then continue; fi
  if [ "$status" = 127 ] && grep -q '^Inconsistency detected by ld\.so' "$held/err"; then continue; fi
  break
done
cat "$held/out"
cat "$held/err" >&2
exit "$status"
