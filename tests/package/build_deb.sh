#!/usr/bin/env bash
# Packs the build into a .deb with CPack, as a packager would, and checks the
# name it gets and what its control fields say it needs.
# usage: build_deb.sh CPACK CPACK_CONFIG OUT_DIR VERSION
set -euo pipefail
cpack=$1 config=$2 out=$3 version=$4

rm -rf "$out"
"$cpack" -G DEB --config "$config" -B "$out" >"$out.log" 2>&1 || {
  cat "$out.log" >&2
  echo "FAIL: cpack -G DEB" >&2
  exit 1
}
deb=$out/quendar_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "FAIL: no $deb; made: $(ls "$out")" >&2; exit 1; }

fail=0
# field NAME REGEX: the control field matches
field() {
  local value
  value=$(dpkg-deb --field "$deb" "$1")
  if ! grep -Eq "$2" <<<"$value"; then
    echo "FAIL: $1 is '$value', wanted /$2/" >&2
    fail=1
  fi
}
field Package '^quendar$'
field Version "^${version//./\\.}$"
field Section '^games$'
# From the binaries, with versions: Qt's widgets for the game, the C++
# library for both.
field Depends '(^|, )libqt6widgets6 \(>= [0-9.]+\)(,|$)'
field Depends '(^|, )libstdc\+\+6 \(>= [0-9.]+\)(,|$)'
field Recommends '(^|, )qt6-wayland(,|$)'
field Recommends '(^|, )fonts-dejavu-extra(,|$)'
field Homepage '^https://'
[ $fail = 0 ] || exit 1
echo "PASS: $(basename "$deb"), $(stat -c %s "$deb") bytes"
