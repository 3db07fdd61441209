#!/usr/bin/env bash
# Each manual page renders with man, groff's warnings on, without a word on
# standard error, and names its program in its NAME section.
# usage: man_test.sh PAGE.gz...
set -uo pipefail
fail=0
for page in "$@"; do
  name=$(basename "$page" .gz)
  name=${name%.*}
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  if [ -n "$out" ]; then
    echo "FAIL: $page: $out" >&2
    fail=1
  fi
  # lexgrog reads the NAME section as apropos and whatis do.
  if ! lexgrog "$page" | grep -q ": \"$name - "; then
    echo "FAIL: $page: whatis entry: $(lexgrog "$page" 2>&1)" >&2
    fail=1
  fi
done
[ $fail = 0 ] && echo "PASS: $# pages"
exit $fail
