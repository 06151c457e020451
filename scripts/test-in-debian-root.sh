#!/usr/bin/env bash
# Builds Tovinex in a root of another Debian release (scripts/debian-root.sh,
# made or taken from the cache) and runs its whole Linux suite there,
# desktops included.
#   scripts/test-in-debian-root.sh RELEASE [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
release=$1
build=${2:-build-$release}
root=$(scripts/debian-root.sh "$release" test)
scripts/in-debian-root.sh "$root" bash -euo pipefail -c '
  scripts/setup.sh "$1"
  ctest --test-dir "$1" --output-on-failure --parallel "$(nproc)" --timeout 600
' - "$build"
