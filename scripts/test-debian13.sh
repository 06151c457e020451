#!/usr/bin/env bash
# Builds Tovinex in a Debian 13 root (scripts/debian-root.sh, made or taken
# from the cache) and runs its whole Linux suite there, desktops included.
#   scripts/test-debian13.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-debian13}
root=$(scripts/debian-root.sh trixie test)
scripts/in-debian-root.sh "$root" bash -euo pipefail -c '
  scripts/setup.sh "$1"
  ctest --test-dir "$1" --output-on-failure --parallel "$(nproc)" --timeout 600
' - "$build"
