#!/usr/bin/env bash
# Installs what Tovinex needs on Debian 12 or 13 when it is missing, then
# configures and builds. Quiet and quick when everything is already there.
#   scripts/setup.sh [--demo] [build-dir] [extra cmake arguments...]
# --demo installs and builds only the program, the sample site and what shows
# them; without it, everything every test needs.
set -euo pipefail
cd "$(dirname "$0")/.."

purpose=test
if [[ ${1:-} == --demo ]]; then purpose=demo; shift; fi
mapfile -t packages < <(scripts/packages.sh "$purpose")
scripts/install-missing.sh setup "${packages[@]}"

build=${1:-build}
shift || true
tests=ON
[[ $purpose == test ]] || tests=OFF
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVINEX_TESTS=$tests "$@" >/dev/null
else
  cmake "$build" -DTOVINEX_TESTS=$tests "$@" >/dev/null
fi
cmake --build "$build" --parallel
