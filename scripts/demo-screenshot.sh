#!/usr/bin/env bash
# Runs the program on the current (virtual) display until its first balloon
# is up, saves a screenshot, prints its path and ends the program.
#   scripts/demo-screenshot.sh program screenshot.png
set -euo pipefail
program=$1
shot=$2

"$program" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

balloon_up() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_TOOLTIP && return 0
  done
  return 1
}
for _ in $(seq 300); do
  balloon_up && break
  kill -0 "$pid" 2>/dev/null || { echo "demo: Tovinex ended before its first balloon" >&2; exit 1; }
  sleep 0.1
done
balloon_up || { echo "demo: no balloon within 30 seconds" >&2; exit 1; }
sleep 0.5  # let the balloon finish painting
import -window root "$shot"
echo "demo: Tovinex showed its first balloon; screenshot: $shot"
