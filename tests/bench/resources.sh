#!/usr/bin/env bash
# What Tovinex costs beside the toolkit's floor (tray_floor: one Qt tray icon
# with one menu), both on one virtual desktop (Xvfb, openbox, trayer) in a
# network namespace of their own with loopback only.
#   tests/bench/resources.sh [build-dir]     (default: build-bench in the checkout)
#
# Tovinex is the demo build, pointed at the sample site on 127.0.0.1, with no
# settings file, so with the 5-minute interval. Measured:
# - the time from a program's start to its 22x22 icon docked in trayer's
#   panel: the median of 15 starts (TOVINEX_BENCH_STARTS) of each, one
#   program at a time, in alternating order;
# - then twice, each time with a fresh floor and a fresh Tovinex side by side:
#   first with Tovinex's settings window left open as it starts, then with it
#   sent to the tray (minimised) once its first check has reached the site.
#   VmRSS, Pss and threads 20 s after start; CPU time and context switches
#   summed over all threads over 60 s of idle. Idle begins 60 s after start,
#   when the first check is done and its 50 s balloon has gone; the next check
#   is due at 5 minutes.
# Then the ratios Tovinex / floor and the goals.
set -euo pipefail
self=$(realpath "$0")

port=18451 # the namespace is private, so any port is free
starts=${TOVINEX_BENCH_STARTS:-15}
sample_at=20 idle_from=60 idle_for=60

fail() {
  echo "resources: $*" >&2
  exit 1
}

if [[ ${1:-} != --on-desktop ]]; then
  build=$(realpath -m "${1:-$(dirname "$self")/../../build-bench}")
  cd "$(dirname "$self")/../.."
  for tool in cmake ninja Xvfb openbox trayer xdotool xwininfo xprop unshare ip; do
    command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/setup.sh once"
  done
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVINEX_SITE_HOST=127.0.0.1 \
    -DTOVINEX_SITE_PORT="$port" >/dev/null
  cmake --build "$build" --target Tovinex tray_floor sample_site >/dev/null
  exec unshare --net --map-root-user bash -c 'ip link set lo up && exec "$@"' - \
    scripts/with-desktop.sh "$self" --on-desktop "$build"
fi

# On the desktop.
build=$2
unset QT_QPA_PLATFORM
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

now_us() { echo "${EPOCHREALTIME/./}"; }

"$build/tools/kvotarium-sample-site" --port "$port" --host 127.0.0.1 --log "$work/requests" >"$work/site.out" 2>&1 &
pids+=($!)
for _ in $(seq 200); do grep -q "^listening on" "$work/site.out" && break; sleep 0.05; done
grep -q "^listening on $port" "$work/site.out" || fail "the sample site did not start: $(cat "$work/site.out")"
requests() { grep -c '^GET ' "$work/requests" || true; }

# Copies beside no settings file; the window class is the file's name.
cp "$build/src/Tovinex" "$work/Tovinex"
cp "$build/tests/bench/tray_floor" "$work/tray_floor"

panel=
for _ in $(seq 200); do
  panel=$(xdotool search --classname '^panel$' 2>/dev/null | head -n1) && [[ -n $panel ]] && break
  sleep 0.05
done
[[ -n $panel ]] || fail "trayer's panel did not appear"
docked() { xwininfo -id "$panel" -tree 2>/dev/null | grep -q "(\"$1\" \"$1\")  22x22"; }

# Starts program $1; sets started (microseconds) and pid.
start() {
  started=$(now_us)
  "$work/$1" >>"$work/$1.log" 2>&1 &
  pid=$!
  pids+=("$pid")
}

# Waits for the icon of program $1 (process $pid, started at $started) to
# dock; prints the milliseconds since its start.
wait_docked() {
  until docked "$1"; do
    kill -0 "$pid" 2>/dev/null || fail "$1 ended before its icon docked: $(tail -n5 "$work/$1.log")"
    (($(now_us) - started < 20000000)) || fail "the icon of $1 did not dock within 20 s"
    sleep 0.002
  done
  echo $((($(now_us) - started) / 1000))
}

stop() {
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  while docked "$1"; do sleep 0.01; done
}

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The window of process $1 that the window manager frames: the settings window.
framed_window() {
  local window
  for window in $(xdotool search --pid "$1" 2>/dev/null); do
    xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q = && echo "$window" && return
  done
  return 1
}

# Sums over every thread of process $1: CPU nanoseconds and context switches.
cpu_ns() {
  local sum=0 ran
  for task in /proc/"$1"/task/*; do
    read -r ran _ 2>/dev/null <"$task/schedstat" && sum=$((sum + ran))
  done
  echo "$sum"
}
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^(non)?voluntary_ctxt_switches:/ { s += $2 } END { print s }'; }
status_kib() { awk -v key="$2:" '$1 == key { print $2 }' /proc/"$1"/status; }
pss_kib() { awk '$1 == "Pss:" { print $2 }' /proc/"$1"/smaps_rollup; }

sleep_until() { # seconds after $run_started
  local left=$(($1 * 1000000 - ($(now_us) - run_started)))
  ((left <= 0)) || sleep "$(printf '%d.%06d' $((left / 1000000)) $((left % 1000000)))"
}

echo "resources: $starts starts of each program, one at a time"
dock_floor=() dock_tovinex=()
for ((i = 0; i < starts; i++)); do
  order="tray_floor Tovinex"
  ((i % 2 == 0)) || order="Tovinex tray_floor"
  for name in $order; do
    start "$name"
    ms=$(wait_docked "$name")
    if [[ $name == tray_floor ]]; then dock_floor+=("$ms"); else dock_tovinex+=("$ms"); fi
    stop "$name"
  done
done
echo "  tray_floor ms: ${dock_floor[*]}"
echo "  Tovinex    ms: ${dock_tovinex[*]}"
floor_dock=$(median "${dock_floor[@]}")
tovinex_dock=$(median "${dock_tovinex[@]}")

# One side-by-side run; $1 says what becomes of Tovinex's settings window:
# "open" or "tray". Prints the table and the goals.
side_by_side() {
  echo
  echo "resources: floor and Tovinex side by side, settings window $1; figures at $sample_at s," \
    "idle from $idle_from s for $idle_for s"
  local before
  before=$(requests)
  start tray_floor
  floor_pid=$pid run_started=$started
  start Tovinex
  tovinex_pid=$pid
  pid=$floor_pid started=$run_started wait_docked tray_floor >/dev/null
  pid=$tovinex_pid started=$run_started wait_docked Tovinex >/dev/null
  until (($(requests) > before)); do
    (($(now_us) - run_started < sample_at * 1000000)) || fail "Tovinex made no first check in $sample_at s"
    sleep 0.05
  done
  if [[ $1 == tray ]]; then
    sleep 1 # the check's answer is on its way
    local window
    window=$(framed_window "$tovinex_pid") || fail "Tovinex shows no settings window"
    xdotool windowminimize "$window"
    sleep 1
    # Hidden, or gone with its native window.
    ! xwininfo -id "$window" 2>/dev/null | grep -q IsViewable || fail "the minimised settings window is still shown"
  fi

  sleep_until "$sample_at"
  for who in floor tovinex; do
    local p=${who}_pid
    declare -g "${who}_rss=$(status_kib "${!p}" VmRSS)" "${who}_pss=$(pss_kib "${!p}")" \
      "${who}_threads=$(status_kib "${!p}" Threads)"
  done
  sleep_until "$idle_from"
  local checks
  checks=$(requests)
  for who in floor tovinex; do
    local p=${who}_pid
    declare -g "${who}_cpu0=$(cpu_ns "${!p}")" "${who}_cs0=$(switches "${!p}")"
  done
  sleep_until $((idle_from + idle_for))
  for who in floor tovinex; do
    local p=${who}_pid
    declare -g "${who}_cpu=$(($(cpu_ns "${!p}") - ${who}_cpu0))" "${who}_cs=$(($(switches "${!p}") - ${who}_cs0))"
  done
  (($(requests) == checks)) || echo "resources: warning: Tovinex checked the site while idle"
  for p in "$floor_pid" "$tovinex_pid"; do kill -0 "$p" 2>/dev/null || fail "a program ended during the run"; done
  pid=$floor_pid stop tray_floor
  pid=$tovinex_pid stop Tovinex

  awk -v fr="$floor_rss" -v tr="$tovinex_rss" -v fp="$floor_pss" -v tp="$tovinex_pss" \
    -v ft="$floor_threads" -v tt="$tovinex_threads" -v fc="$floor_cpu" -v tc="$tovinex_cpu" \
    -v fs="$floor_cs" -v ts="$tovinex_cs" -v fd="$floor_dock" -v td="$tovinex_dock" -v per="$idle_for" '
    function ratio(a, b) { return b > 0 ? sprintf("%.2f", a / b) : (a > 0 ? "inf" : "-") }
    function verdict(ok) { return ok ? "met" : "MISSED" }
    BEGIN {
      printf "%-36s %12s %12s %8s\n", "", "tray_floor", "Tovinex", "ratio"
      printf "%-36s %12.1f %12.1f %8s\n", "VmRSS at 20 s, MiB", fr / 1024, tr / 1024, ratio(tr, fr)
      printf "%-36s %12.1f %12.1f %8s\n", "Pss at 20 s, MiB", fp / 1024, tp / 1024, ratio(tp, fp)
      printf "%-36s %12d %12d %8s\n", "threads at 20 s", ft, tt, ratio(tt, ft)
      printf "%-36s %12.2f %12.2f %8s\n", "idle CPU, ms per minute", fc / 1e6 * 60 / per, tc / 1e6 * 60 / per,
        ratio(tc, fc)
      printf "%-36s %12.1f %12.1f %8s\n", "idle context switches per minute", fs * 60 / per, ts * 60 / per,
        ratio(ts, fs)
      printf "%-36s %12d %12d %8s\n", "start to docked icon, ms (median)", fd, td, ratio(td, fd)
      printf "goals: VmRSS <= 1.15 x floor %s; idle switches <= floor + 1 per minute %s;" \
        " time to icon <= 1.2 x floor %s\n", verdict(tr <= 1.15 * fr), verdict(ts <= fs + per / 60),
        verdict(td <= 1.2 * fd)
    }'
}

side_by_side open
side_by_side tray
