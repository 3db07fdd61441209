#!/usr/bin/env bash
# Installs, from Debian 12's own packages, what one purpose needs:
#   scripts/install-deps.sh play     build the game and play it
#   scripts/install-deps.sh test     build and run every test (includes play)
#   scripts/install-deps.sh bench    build and run the benchmarks (includes play)
# Runs apt as root, or through sudo.
set -euo pipefail

play=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-wayland libgl-dev libx11-dev fonts-dejavu-core fonts-dejavu-extra
)
test=(
  libgtest-dev libgmock-dev
  # a real X server for the window tests, and a pointer and keyboard to drive it
  xvfb xauth xdotool x11-utils imagemagick
  # sanitizers and fuzzing
  clang libclang-rt-14-dev
  # desktop integration checks
  desktop-file-utils appstream
)
bench=(
  libbenchmark-dev
  xvfb xauth xdotool
  # the window benchmark watches frames through the X server
  libxcb-damage0-dev
)

case ${1:-} in
  play) packages=("${play[@]}") ;;
  test) packages=("${play[@]}" "${test[@]}") ;;
  bench) packages=("${play[@]}" "${bench[@]}") ;;
  *) echo "usage: $0 play|test|bench" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
