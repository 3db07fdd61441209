#!/usr/bin/env bash
# The .deb as a player gets it: installed with apt-get, the installed game
# played briefly in a private X server and found by name on a user's PATH,
# the installed launcher and metadata validated, the recording's type in the
# desktop's caches (which the triggers of shared-mime-info and
# desktop-file-utils update); then the package is purged and nothing of it,
# nor any package that came with it, is left, in the caches neither.
#
# Needs root, or sudo without a password. Fails rather than touch a quendar
# that is installed already.
#
# usage: install_test.sh DEB_DIR SMOKE_SH X11_CLOSE APP_ID VERSION TYPE
set -euo pipefail
debs=("$1"/quendar_*.deb)
smoke=$2 x11_close=$3 app_id=$4 version=$5 type=$6
[ -f "${debs[0]}" ] || { echo "FAIL: no .deb in $1" >&2; exit 1; }
deb=$(realpath "${debs[0]}")

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  sudo -n true 2>/dev/null || {
    echo "FAIL: installing a package needs root, or sudo without a password" >&2
    exit 1
  }
  as_root=(sudo -n)
fi
# Others may be running apt on this machine: wait for them.
apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=600)

installed() { dpkg-query -W -f='${db:Status-Status}' quendar 2>/dev/null | grep -qv '^not-installed$'; }
if installed; then
  echo "FAIL: a quendar package is installed already; 'apt-get purge quendar' first" >&2
  exit 1
fi

packages() { dpkg-query -W -f='${db:Status-Status} ${Package}:${Architecture} ${Version}\n' | grep -v '^not-installed' | sort; }
before=$(packages)
restore() {
  if installed; then "${apt[@]}" purge quendar >/dev/null 2>&1 || true; fi
  local came
  came=$(comm -13 <(echo "$before") <(packages) | awk '{print $2}')
  if [ -n "$came" ]; then "${apt[@]}" purge $came >/dev/null 2>&1 || true; fi
}
trap restore EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

"${apt[@]}" install "$deb" >"$1/apt-install.log" 2>&1 || { cat "$1/apt-install.log" >&2; fail "apt-get install"; }
mapfile -t owned < <(dpkg-query -L quendar)

game=/usr/games/quendar
[ -x "$game" ] || fail "no $game"
# The launcher starts the game by name, as a user's login PATH finds it.
user_path=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games
[ "$(env PATH=$user_path quendar --version | head -n 1)" = "quendar $version" ] ||
  fail "'quendar' on a user's PATH is not the installed game"
[ "$(env PATH=$user_path quendar-replay </dev/null | head -c 5)" = '{"t":' ] ||
  fail "'quendar-replay' on a user's PATH does not play"

bash "$smoke" "$game" "$x11_close" || fail "the installed game in a private X server"

desktop-file-validate "/usr/share/applications/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "/usr/share/metainfo/$app_id.metainfo.xml" >"$1/appstream.log" 2>&1 ||
  { cat "$1/appstream.log" >&2; fail "appstreamcli validate"; }

# in_caches: the type's name pattern, and the launcher that opens it.
in_caches() {
  grep -q ":$type:\*\.replay$" /usr/share/mime/globs2 &&
    grep -q "^$type=.*$app_id\.desktop" /usr/share/applications/mimeinfo.cache
}
in_caches || fail "the desktop's caches do not know $type and its launcher"

"${apt[@]}" purge quendar >"$1/apt-purge.log" 2>&1 || { cat "$1/apt-purge.log" >&2; fail "apt-get purge"; }
installed && fail "still installed after the purge"
left=()
for path in "${owned[@]}"; do
  # Shared folders such as /usr/share/icons stay; the package's own go.
  if [ -d "$path" ] && [ "$path" != /usr/share/doc/quendar ]; then continue; fi
  if [ -e "$path" ]; then left+=("$path"); fi
done
[ ${#left[@]} = 0 ] || fail "left behind: ${left[*]}"
in_caches && fail "the desktop's caches still know $type"
after=$(packages)
[ "$before" = "$after" ] || fail "packages changed: $(diff <(echo "$before") <(echo "$after") | grep '^[<>]' | xargs)"
echo "PASS: installed, played, validated and purged"
