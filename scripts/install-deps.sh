#!/usr/bin/env bash
# Installs what building, playing and testing Quendar needs, from Debian 12's
# own packages. Runs apt as root, or through sudo.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config
  # the window
  qt6-base-dev libgl-dev libx11-dev fonts-dejavu-core fonts-dejavu-extra
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # a real X server for the smoke test, and a pointer and keyboard to drive it
  xvfb xauth xdotool x11-utils imagemagick
  # the window benchmark watches frames through the X server
  libxcb-damage0-dev
  # sanitizers and fuzzing
  clang libclang-rt-14-dev
  # desktop integration checks
  desktop-file-utils appstream
)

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
