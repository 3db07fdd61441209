#!/usr/bin/env bash
# Packs the build into the zip and the installer with CPack, as the windows
# package preset does, and checks what a player gets: the names, the same
# files in both, and an installer that installs for its user alone, so that
# Windows asks for no administrator.
# usage: build_msi.sh CPACK CPACK_CONFIG OUT_DIR VERSION
set -euo pipefail
cpack=$1 config=$2 out=$3 version=$4

rm -rf "$out"
"$cpack" -G "ZIP;External" --config "$config" -B "$out" >"$out.log" 2>&1 || {
  cat "$out.log" >&2
  echo "FAIL: cpack" >&2
  exit 1
}
name=quendar-$version-windows-x86_64
zip=$out/$name.zip msi=$out/$name.msi
for package in "$zip" "$msi"; do
  [ -f "$package" ] || { echo "FAIL: no $package; made: $(ls "$out")" >&2; exit 1; }
done

fail=0
# The zip's files lie in one folder; the installer's in the File table.
in_zip=$(cd "$out" && cmake -E tar tf "$zip" | sed -n "s|^$name/||p" | grep -v '/$' | sort)
in_msi=$(msiinfo export "$msi" File | tail -n +4 | cut -f 3 | sed 's/.*|//' | sort)
if [ "$in_zip" != "$in_msi" ]; then
  echo "FAIL: the zip holds $(echo $in_zip), the installer $(echo $in_msi)" >&2
  fail=1
fi
# Word count 2 (compressed) + 8: no elevation, a per-user install.
words=$(msiinfo suminfo "$msi" | sed -n 's/^Source: \([0-9]*\).*/\1/p')
if [ -z "$words" ] || [ $((words & 8)) = 0 ]; then
  echo "FAIL: the installer asks for elevation (word count '$words')" >&2
  fail=1
fi
template=$(msiinfo suminfo "$msi" | sed -n 's/^Template: //p')
if [ "$template" != "x64;1033" ]; then
  echo "FAIL: the installer is for '$template', not x64" >&2
  fail=1
fi
[ $fail = 0 ] || exit 1
echo "PASS: $name.msi $(stat -c %s "$msi") bytes, $name.zip $(stat -c %s "$zip") bytes, both holding: $(echo $in_msi)"
