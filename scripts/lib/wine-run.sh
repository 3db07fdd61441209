#!/usr/bin/env bash
# wine-run.sh PROGRAM.exe [ARGS...]: runs a Windows program under Wine with no
# display, no first-run dialogs and no debug chatter, so that its standard
# output, error and exit status are the program's own. The cross build's
# tests run through it.
# wine-run.sh --ready: just sets the prefix up.
# wine-run.sh --stop: ends the prefix's Wine server and waits for it.
#
# The prefix is $WINEPREFIX (scripts/test.sh makes one in a scratch folder),
# else one per user under $TMPDIR. It is set up on first use, under a lock,
# because Wine's own first-run messages would land in the output of whichever
# test came first.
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
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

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

exec "$wine" "$@"
