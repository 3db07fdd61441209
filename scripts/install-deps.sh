#!/usr/bin/env bash
# Installs, from Debian 12's own packages, what one purpose needs:
#   scripts/install-deps.sh play     build the game and play it
#   scripts/install-deps.sh test     build and run every test (includes play)
#   scripts/install-deps.sh bench    build and run the benchmarks (includes play and web)
#   scripts/install-deps.sh web      build the page that plays in a browser
#   scripts/install-deps.sh load     a CPU load to run the tests beside (included in test)
# Runs apt as root, or through sudo.
set -euo pipefail

play=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-wayland libwayland-dev libgl-dev libx11-dev fonts-dejavu-core fonts-dejavu-extra
  # the window names its launcher on X11 through XCB
  libxcb1-dev
  # On a Wayland compositor that draws no frames (weston), Qt 6.4 draws the
  # window's only with a working EGL: Mesa's, with its software driver
  libegl-mesa0 libgl1-mesa-dri
  # the manual pages, and dpkg-buildflags for Debian's hardening flags
  scdoc dpkg-dev
)
# Emscripten and Node build the page and run the replay tool as WebAssembly;
# chromium runs the page's tests. The Node packages the tests drive chromium
# with come from tests/web/package-lock.json.
web=(
  cmake ninja-build emscripten nodejs
)
# The tests must pass on a busy machine too: stress-ng keeps the CPUs busy
# beside a run of them (README.md, Testing).
load=(
  stress-ng
)
test=(
  "${web[@]}" "${load[@]}" chromium
  # the page's tests in a second browser, driven through its Marionette port
  firefox-esr
  libgtest-dev libgmock-dev
  # the window tests ask the window to close through Qt's platform layer
  qt6-base-private-dev
  # a real X server for the window tests, and a pointer and keyboard to drive it
  xvfb xauth xdotool x11-utils imagemagick
  # a real window manager for the window tests, and gdb to show where a game
  # that will not end is stuck
  openbox gdb
  # sanitizers and fuzzing
  clang libclang-rt-14-dev
  # a program's peak memory, for the hostile-input tests (GNU time's %M)
  time
  # desktop integration checks; a recording opened as a desktop opens it: the
  # file types' database, xdg-utils and the mimetype command it asks on a
  # plain desktop, and GNOME's gio
  desktop-file-utils appstream shared-mime-info xdg-utils libfile-mimeinfo-perl libglib2.0-bin
  # the Debian package: CPack's dependency scan, lintian, and man to render the pages
  file lintian man-db groff-base
  # the core and the replay tool built for Windows, their tests run under Wine
  g++-mingw-w64-x86-64-posix wine64 googletest
  # the Windows installer, built with wixl and read back with msiinfo
  wixl msitools
  # and the Windows window's tests look at the pointer through XFIXES
  libxfixes-dev
  # real Wayland compositors for the Wayland tests, a keyboard, a pointer
  # client's protocol tools, screenshots and the compositor's window list
  weston sway wtype libwayland-dev libwayland-bin grim jq
  # GNOME Shell and KWin, headless with Xwayland, on buses of their own; KWin
  # with the frame its players see, not its bare fallback
  gnome-shell kwin-wayland kwin-style-breeze xwayland dbus-daemon
  # KWin's fake input protocol, a pointer for its native clients; a D-Bus
  # client for GNOME Shell's pointer and screenshots
  plasma-wayland-protocols python3-dbus
)
bench=(
  "${web[@]}" chromium
  libbenchmark-dev
  xvfb xauth xdotool
  # the window benchmark watches frames through the X server
  libxcb-damage0-dev
  # and runs the game under weston, GNOME Shell and KWin beside it
  weston gnome-shell kwin-wayland xwayland dbus-daemon x11-utils
  # the bare programs the game is measured against: XCB, and a Wayland
  # client whose xdg-shell code wayland-scanner makes at build time
  libxcb1-dev libwayland-dev libwayland-bin wayland-protocols
  # profiles with the software clock
  linux-perf
)

case ${1:-} in
  play) packages=("${play[@]}") ;;
  test) packages=("${play[@]}" "${test[@]}") ;;
  bench) packages=("${play[@]}" "${bench[@]}") ;;
  web) packages=("${web[@]}") ;;
  load) packages=("${load[@]}") ;;
  *) echo "usage: $0 play|test|bench|web|load" >&2; exit 2 ;;
esac

# The puppeteer-core the browser tests and benchmarks use, exactly as locked.
install_node_packages() {
  case $1 in
    test | bench) ;;
    *) return 0 ;;
  esac
  # Installed again only when the lock file changed since the last time.
  if ! cmp -s tests/web/package-lock.json tests/web/node_modules/.installed-lock.json; then
    (cd tests/web && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
    cp tests/web/package-lock.json tests/web/node_modules/.installed-lock.json
  fi
}
cd "$(dirname "$0")/.."

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Debian's npm only when Node came without one (as NodeSource's does not).
if [ "$1" != play ] && [ "$1" != load ] && ! command -v npm >/dev/null; then missing+=(npm); fi
if [ ${#missing[@]} -eq 0 ]; then
  install_node_packages "$1"
  exit 0
fi

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
install_node_packages "$1"
