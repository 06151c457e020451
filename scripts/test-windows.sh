#!/usr/bin/env bash
# Cross-builds the Windows program, aimed at the sample site of a Linux build,
# and runs its tests under Wine on a virtual desktop: on Debian 13, where
# the program is built, with its Wine; on Debian 12 in the Debian 13 root,
# with the sample site of a Linux build made there.
#   scripts/test-windows.sh LINUX-BUILD-DIR [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ $(. /etc/os-release && echo "$VERSION_CODENAME") == bookworm ]]; then
  exec scripts/in-debian-root.sh "$(scripts/debian-root.sh trixie test)" scripts/test-windows.sh "$@"
fi
linux=$1
build=${2:-build-windows}
scripts/build-windows.sh "$build" -DTOVINEX_SITE_HOST=127.0.0.1 -DTOVINEX_SITE_PORT=18471 \
  -DTOVINEX_SAMPLE_SITE="$PWD/$linux/tools/kvotarium-sample-site"
scripts/with-desktop.sh ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600
