#!/usr/bin/env bash
# Builds, once per machine, what cross-building Tovinex for Windows needs and
# Debian does not ship, on Debian 13: Qt for Windows from Debian's own
# qt6-base source (the version of the Linux build, whose moc, rcc and uic
# serve as host tools), GoogleTest for Windows from the sources of Debian's
# googletest package, and llhttp's C parser from the source that Debian's
# libllhttp-dev is built from.
# The result lives in a cache outside the build trees, named after a hash of
# this recipe, the script that fetches the sources and their versions, so a
# changed recipe builds a new one.
# Prints the toolchain's prefix; quiet when it is already there.
#   scripts/windows-toolchain.sh
# TOVINEX_CACHE moves the cache, TOVINEX_TOOLCHAIN_JOBS sets the build jobs.
set -euo pipefail
recipe=$(realpath "$0")
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build perl dpkg-dev xz-utils qt6-base-dev qt6-base-dev-tools googletest
  g++-mingw-w64-x86-64-posix mingw-w64-tools
  # llhttp's C parser is generated from its TypeScript
  libllhttp-dev nodejs node-typescript ts-node node-debug
)
scripts/install-missing.sh windows-toolchain "${packages[@]}"

qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
read -r llhttp_package llhttp_version < <(dpkg-query -W -f='${source:Package} ${source:Version}\n' libllhttp-dev)
key=$( (cat "$recipe" scripts/debian-source.sh && echo "$qt_version $llhttp_package $llhttp_version") | sha256sum | cut -c1-16)
cache=${TOVINEX_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tovinex}
prefix=$cache/windows-toolchain-$key
mkdir -p "$cache"
# One build at a time; a second caller waits for it and then uses it.
exec 9>"$prefix.lock"
flock 9
if [[ -f $prefix/.complete ]]; then
  echo "$prefix"
  exit 0
fi

jobs=${TOVINEX_TOOLCHAIN_JOBS:-$(nproc)}
work=$cache/work-$key
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
log=$work/build.log
: >"$log"
echo "windows-toolchain: building Qt $qt_version, GoogleTest and llhttp for Windows into $prefix (several minutes; log: $log)" >&2
trap 'echo "windows-toolchain: failed; the end of $log:" >&2; tail -n 40 "$log" >&2' ERR

# Fetched with a private apt configuration; the machine's own stays as it is.
src=$(scripts/debian-source.sh qt6-base "$qt_version" "$work" 2>>"$log")
# llhttp comes inside node-undici's source, beside the llparse that writes its C.
mkdir "$work/llhttp"
undici=$(scripts/debian-source.sh "$llhttp_package" "$llhttp_version" "$work/llhttp" 2>>"$log")

cat >"$prefix/mingw-w64-x86_64.cmake" <<'EOF'
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 "${CMAKE_CURRENT_LIST_DIR}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF

{
  # llhttp's C, as Debian's build of libllhttp-dev generates it, where
  # third_party/llhttp finds C sources (-DLLHTTP_ROOT): in the folders of
  # Debian 12's node-llhttp, which held them, with the copyright file that
  # Debian's llhttp packages carry. Transpiled only: the type checks need
  # type packages that the generated C does not depend on.
  mkdir "$undici/node_modules"
  for module in llparse/api llparse-frontend/frontend llparse-builder/builder; do
    mkdir "$undici/node_modules/${module%/*}"
    echo "{\"main\": \"../../${module%/*}/src/${module#*/}.ts\"}" >"$undici/node_modules/${module%/*}/package.json"
  done
  ln -s ../binary-search "$undici/node_modules/binary-search"
  (cd "$undici/llhttp" && TS_NODE_TRANSPILE_ONLY=true ts-node bin/generate.ts)
  llhttp=$prefix/llhttp/usr/share
  install -D -m 644 -t "$llhttp/llhttp" "$undici/llhttp/build/c/llhttp.c" "$undici"/llhttp/src/native/{api,http}.c
  install -D -m 644 -t "$llhttp/include/llhttp" "$undici/llhttp/build/llhttp.h"
  install -D -m 644 "$undici/debian/copyright" "$llhttp/doc/node-llhttp/copyright"
} >>"$log" 2>&1

# Only what Tovinex and its tests use; every third-party library bundled, as
# none of Debian's is built for Windows. The Debian tarball lacks wintab.h,
# and Qt's Windows platform plugin does not build without OpenGL.
{
  cmake -S "$src" -B "$work/qtbase" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-w64-x86_64.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(gcc -dumpmachine)/cmake" \
    -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF \
    -DFEATURE_sql=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_dbus=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF \
    -DFEATURE_system_textmarkdownreader=OFF \
    -DFEATURE_openssl=OFF -DFEATURE_schannel=ON -DFEATURE_tabletevent=OFF
  cmake --build "$work/qtbase" --parallel "$jobs"
  cmake --install "$work/qtbase"
  cmake -S /usr/src/googletest -B "$work/googletest" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-w64-x86_64.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF
  cmake --build "$work/googletest" --parallel "$jobs"
  cmake --install "$work/googletest"
} >>"$log" 2>&1
rm -rf "$work"
touch "$prefix/.complete"
echo "$prefix"
