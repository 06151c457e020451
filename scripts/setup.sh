#!/usr/bin/env bash
# Installs what Tovinex needs on Debian 12 when it is missing, then configures
# and builds. Quiet and quick when everything is already there.
#   scripts/setup.sh [build-dir] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # build
  cmake ninja-build g++ pkgconf qt6-base-dev qt6-svg-dev libqt6svg6 node-llhttp librsvg2-bin python3 libxcb1-dev
  libwayland-dev libwayland-bin
  # tests and benchmarks
  googletest libgtest-dev libbenchmark-dev nginx-light curl
  # the virtual desktop the program runs and is tested on
  xvfb xauth x11-utils x11-xserver-utils openbox trayer xdotool xclip imagemagick dbus dbus-x11 dunst x11-session-utils
  fonts-dejavu-core
  # the accessibility bus and its Python client, for reading the windows as a screen reader does
  at-spi2-core python3-pyatspi
  # the Wayland desktop: sway with waybar's tray, mako, and their tools
  sway waybar mako-notifier wl-clipboard grim wtype xwayland qt6-wayland weston
  # GNOME Shell with the AppIndicator extension as its tray; gjs runs its
  # notification service and is only recommended
  gnome-shell gnome-shell-extension-appindicator gjs libglib2.0-bin
  # KDE Plasma: kwin with Xwayland, plasmashell with its panel's tray and
  # notifications (kded serves the status-notifier watcher), Qt 5 on Wayland
  kwin-wayland plasma-workspace plasma-desktop qtwayland5
  # the installed desktop files and the Debian package, and their checks
  appstream desktop-file-utils dpkg-dev file lintian python3-debian
  # the resource benchmark's loopback-only network
  iproute2
)
scripts/install-missing.sh setup "${packages[@]}"

build=${1:-build}
shift || true
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
elif (($#)); then
  cmake "$build" "$@" >/dev/null
fi
cmake --build "$build" --parallel
