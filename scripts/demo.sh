#!/usr/bin/env bash
# Builds Tovinex pointed at the bundled sample quote site on loopback, starts
# the site and the program. Without a display it runs them on a virtual
# desktop, waits for the first balloon, saves a screenshot and prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."

port=${TOVINEX_DEMO_PORT:-18451}
build=build-demo
scripts/setup.sh --demo "$build" -DTOVINEX_SITE_HOST=127.0.0.1 -DTOVINEX_SITE_PORT="$port"

site_log=$(mktemp)
"$build/tools/kvotarium-sample-site" --port "$port" --host 127.0.0.1 --change-seconds 60 >"$site_log" 2>&1 &
site=$!
trap 'kill $site 2>/dev/null || true; rm -f "$site_log"' EXIT
for _ in $(seq 100); do grep -q "^listening on" "$site_log" && break; sleep 0.05; done
grep -q "^listening on" "$site_log" || { cat "$site_log" >&2; echo "demo: the sample site did not start on port $port" >&2; exit 1; }
echo "demo: sample site on http://127.0.0.1:$port/"

if [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]]; then
  echo "demo: starting Tovinex; leave it with \"Выход\" in its tray menu"
  "$build/src/Tovinex"
else
  scripts/with-desktop.sh scripts/demo-screenshot.sh "$build/src/Tovinex" "$PWD/$build/demo-screenshot.png"
fi
