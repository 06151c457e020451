#!/usr/bin/env bash
# Cross-builds Tovinex for Windows on Debian 13: installs what is missing,
# builds the Windows toolchain once per machine (scripts/windows-toolchain.sh),
# then builds and packages. Quiet and quick when everything is already there.
# On Debian 12 it runs in the Debian 13 root (scripts/debian-root.sh).
#   scripts/build-windows.sh [build-dir] [extra cmake arguments...]
# Makes <build-dir>/portable/Tovinex/ (runs from any folder),
# <build-dir>/Tovinex-<version>-win64.zip of it, the per-user installer
# <build-dir>/Tovinex-<version>-win64.exe, Tovinex's committed source,
# <build-dir>/Tovinex-<version>-source.tar.xz, and the source of the Qt they
# ship, <build-dir>/Tovinex-<version>-qt-source.tar.xz
# (scripts/windows-qt-source.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ $(. /etc/os-release && echo "$VERSION_CODENAME") == bookworm ]]; then
  exec scripts/in-debian-root.sh "$(scripts/debian-root.sh trixie test)" scripts/build-windows.sh "$@"
fi

mapfile -t packages < <(scripts/packages.sh windows)
scripts/install-missing.sh build-windows "${packages[@]}"

prefix=$(scripts/windows-toolchain.sh)
toolchain=$prefix/lib/cmake/Qt6/qt.toolchain.cmake
qt_source=$(scripts/windows-qt-source.sh "$prefix")

build=${1:-build-windows}
shift || true
# A tree configured with another toolchain (an older recipe) starts afresh.
if [[ -f "$build/CMakeCache.txt" ]] && ! grep -qxF "CMAKE_TOOLCHAIN_FILE:FILEPATH=$toolchain" "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DTOVINEX_QT_SOURCE="$qt_source" -DLLHTTP_ROOT="$prefix/llhttp" "$@" >/dev/null
elif (($#)) || ! grep -qxF "TOVINEX_QT_SOURCE:PATH=$qt_source" "$build/CMakeCache.txt"; then
  cmake "$build" -DTOVINEX_QT_SOURCE="$qt_source" "$@" >/dev/null
fi
cmake --build "$build" --parallel

rm -rf "$build/portable"
cmake --install "$build" --prefix "$build/portable/Tovinex" --strip >/dev/null
(cd "$build" && cpack -C Release >/dev/null)
