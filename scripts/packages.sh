#!/usr/bin/env bash
# Prints, one a line, the Debian packages Tovinex needs for a purpose on a
# release: `demo` builds the program and shows it on a virtual desktop,
# `windows` cross-builds the Windows program, packages it and tests it under
# Wine (on Debian 13, where it is made), `test` passes every test. The
# release is this machine's, or TOVINEX_DEBIAN_RELEASE's (a codename); one
# later than Debian 13 takes Debian 13's names.
#   scripts/packages.sh demo|windows|test
set -euo pipefail
purpose=$1
release=${TOVINEX_DEBIAN_RELEASE:-$(. /etc/os-release && echo "${VERSION_CODENAME:-}")}

# What each release calls the same thing.
if [[ $release == bookworm ]]; then
  llhttp=node-llhttp        # llhttp's C sources, compiled with the program
  svg_plugins=libqt6svg6    # Qt's SVG image and icon plugins
  kde_qt_wayland=qtwayland5 # Plasma 5 is a Qt 5 desktop
else
  llhttp=libllhttp-dev
  svg_plugins=qt6-svg-plugins
  kde_qt_wayland=qt6-wayland
fi

windows=(
  # the toolchain, as its recipe (scripts/windows-toolchain.sh, which a cache
  # is keyed on) installs them: Qt for Windows from Debian's source, built
  # with Debian's own Qt tools and MinGW-w64, and llhttp's C parser,
  # generated from its TypeScript
  cmake ninja-build perl dpkg-dev xz-utils qt6-base-dev qt6-base-dev-tools googletest
  g++-mingw-w64-x86-64-posix mingw-w64-tools libllhttp-dev nodejs node-typescript ts-node node-debug
  # the build and its packages (git archives Tovinex's committed source)
  git librsvg2-bin icoutils imagemagick nsis zip python3
  # the tests under Wine, on a virtual desktop, with Windows-like font metrics
  wine wine64 xvfb xauth x11-utils openbox trayer xdotool xclip fonts-dejavu-core fonts-wine
)
if [[ $purpose == windows ]]; then
  printf '%s\n' "${windows[@]}" | sort -u
  exit 0
fi

packages=(
  # build
  cmake ninja-build g++ pkgconf qt6-base-dev qt6-svg-dev "$svg_plugins" "$llhttp" librsvg2-bin python3 libxcb1-dev
  libwayland-dev libwayland-bin
  # the virtual desktop the program runs on: an X server, a window manager, a
  # tray, and what finds the balloon and takes the screenshot
  xvfb x11-utils x11-xserver-utils openbox trayer xdotool imagemagick fonts-dejavu-core
)
if [[ $purpose == test ]]; then
  packages+=(
    # tests and benchmarks
    googletest libgtest-dev libbenchmark-dev nginx-light curl
    # the rest of the X11 desktops: notifications, the clipboard, the session manager
    xauth xclip dbus dbus-x11 dunst x11-session-utils
    # busctl, which the desktops' tests and Debian 13's dunstctl call
    systemd
    # the accessibility bus and its Python client, for reading the windows as a screen reader does
    at-spi2-core python3-pyatspi
    # the Wayland desktop: sway with waybar's tray, mako, and their tools
    sway waybar mako-notifier wl-clipboard grim wtype xwayland qt6-wayland weston
    # GNOME Shell with the AppIndicator extension as its tray; gjs runs its
    # notification service and is only recommended
    gnome-shell gnome-shell-extension-appindicator gjs libglib2.0-bin
    # KDE Plasma: kwin with Xwayland, plasmashell with its panel's tray and
    # notifications (kded serves the status-notifier watcher), Qt on Wayland
    kwin-wayland plasma-workspace plasma-desktop "$kde_qt_wayland"
    # the installed desktop files and the Debian package, and their checks
    appstream desktop-file-utils dpkg-dev file lintian python3-debian
    # the resource benchmark's loopback-only network
    iproute2
    # the Debian 13 root the suite also runs in, and the clean roots the package is installed into
    debootstrap
  )
  # the Windows build, made on Debian 13 only
  [[ $release == bookworm ]] || packages+=("${windows[@]}")
elif [[ $purpose != demo ]]; then
  echo "packages: no purpose $purpose (demo, windows or test)" >&2
  exit 2
fi
printf '%s\n' "${packages[@]}" | sort -u
