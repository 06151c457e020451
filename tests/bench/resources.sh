#!/usr/bin/env bash
# What Tovinex costs beside two floors, all on one virtual desktop (Xvfb,
# openbox, trayer) in a network namespace of their own with loopback only:
# tray_floor, the toolkit's floor (one Qt tray icon with one menu), and
# fair_floor, what any Qt program doing Tovinex's work costs (the settings
# window's widgets and menu bar, the tray icon and its menu, one fetch of the
# site and one balloon, as bare Qt code).
#   tests/bench/resources.sh [build-dir]     (default: build-bench in the checkout)
# TOVINEX_BENCH_BASE=path/to/Tovinex[:path...] measures other builds of
# Tovinex (main's, say) beside this one in the same run, as base1, base2...
#
# Tovinex is the demo build, pointed at the sample site on 127.0.0.1, with no
# settings file, so with the 5-minute interval. Measured:
# - the time from a program's start to its 22x22 icon docked in trayer's
#   panel: the median of 25 starts (TOVINEX_BENCH_STARTS) of each, one
#   program at a time, in alternating order;
# - then twice, each time with fresh programs side by side: first with the
#   settings windows (Tovinex's and fair_floor's) left open as they start, then
#   with them sent to the tray (minimised) once the first check has reached
#   the site. VmRSS, Pss and threads 20 s after start; CPU time and context
#   switches summed over all threads over 60 s of idle. Idle begins 60 s after
#   start, when the first check is done and its 50 s balloon has gone; the
#   next check is due at 5 minutes.
# Then the ratios and the goals: VmRSS at most 0.95 x fair_floor's, idle
# context switches at most tray_floor's plus 1 per minute, the time to the
# icon at most 1.05 x tray_floor's.
set -euo pipefail
self=$(realpath "$0")
# shellcheck source=tests/bench/bench-desktop.sh
source "$(dirname "$self")/bench-desktop.sh"

port=18451 # the namespace is private, so any port is free
starts=${TOVINEX_BENCH_STARTS:-25}
sample_at=20 idle_from=60 idle_for=60

if [[ ${1:-} != --on-desktop ]]; then
  build=$(realpath -m "${1:-$(dirname "$self")/../../build-bench}")
  bases=()
  IFS=: read -ra bases <<<"${TOVINEX_BENCH_BASE:-}"
  for ((i = 0; i < ${#bases[@]}; i++)); do
    [[ -x ${bases[i]} ]] || fail "TOVINEX_BENCH_BASE holds no program ${bases[i]}"
    bases[i]=$(realpath "${bases[i]}")
  done
  TOVINEX_BENCH_BASE=$(IFS=:; echo "${bases[*]}")
  export TOVINEX_BENCH_BASE
  cd "$(dirname "$self")/../.."
  for tool in cmake ninja Xvfb openbox trayer xdotool xwininfo xprop unshare ip; do
    command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/setup.sh once"
  done
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVINEX_SITE_HOST=127.0.0.1 \
    -DTOVINEX_SITE_PORT="$port" >/dev/null
  cmake --build "$build" --target Tovinex tray_floor fair_floor sample_site --parallel 6 >/dev/null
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

start_site "$build/tools/kvotarium-sample-site" "$port"

# Copies, each in a folder of its own beside no settings file; the window
# class is the file's name.
programs=(tray_floor fair_floor Tovinex)
declare -A binary=([tray_floor]=$build/tests/bench/tray_floor [fair_floor]=$build/tests/bench/fair_floor
  [Tovinex]=$build/src/Tovinex)
# Those that check the site once as they start.
fetching=(fair_floor Tovinex)
IFS=: read -ra bases <<<"${TOVINEX_BENCH_BASE:-}"
for ((i = 0; i < ${#bases[@]}; i++)); do
  programs+=("base$((i + 1))") fetching+=("base$((i + 1))")
  binary[base$((i + 1))]=${bases[i]}
done
for name in "${programs[@]}"; do
  mkdir "$work/$name"
  cp "${binary[$name]}" "$work/$name/$name"
done

find_panel
docked() { xwininfo -id "$panel" -tree 2>/dev/null | grep -q "(\"$1\" \"$1\")  22x22"; }

# Starts program $1; sets started (microseconds) and pid.
start() {
  started=$(now_us)
  local args=()
  [[ $1 != fair_floor ]] || args=("$port")
  "$work/$1/$1" "${args[@]}" >>"$work/$1.log" 2>&1 &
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
pss_kib() { awk '$1 == "Pss:" { print $2 }' /proc/"$1"/smaps_rollup; }

sleep_until() { # seconds after $run_started
  local left=$(($1 * 1000000 - ($(now_us) - run_started)))
  ((left <= 0)) || sleep "$(printf '%d.%06d' $((left / 1000000)) $((left % 1000000)))"
}

echo "resources: $starts starts of each program, one at a time"
declare -A dock_ms=() dock=()
for ((i = 0; i < starts; i++)); do
  # Each program in turn goes first.
  order=("${programs[@]:i % ${#programs[@]}}" "${programs[@]:0:i % ${#programs[@]}}")
  for name in "${order[@]}"; do
    start "$name"
    dock_ms[$name]+="$(wait_docked "$name") "
    stop "$name"
  done
done
report_starts

# One side-by-side run of every program; $1 says what becomes of the
# settings windows: "open" or "tray". Prints the table and the goals.
side_by_side() {
  echo
  echo "resources: every program side by side, settings windows $1; figures at $sample_at s," \
    "idle from $idle_from s for $idle_for s"
  local before name window checks
  declare -A pid_of=()
  before=$(requests)
  run_started=$(now_us)
  for name in "${programs[@]}"; do
    start "$name"
    pid_of[$name]=$pid
  done
  for name in "${programs[@]}"; do
    pid=${pid_of[$name]} started=$run_started wait_docked "$name" >/dev/null
  done
  until (($(requests) >= before + ${#fetching[@]})); do
    (($(now_us) - run_started < sample_at * 1000000)) || fail "not every program made its first check in $sample_at s"
    sleep 0.05
  done
  if [[ $1 == tray ]]; then
    sleep 1 # the check's answer is on its way
    for name in "${fetching[@]}"; do
      window=$(framed_window "${pid_of[$name]}") || fail "$name shows no settings window"
      xdotool windowminimize "$window"
      sleep 1
      # Hidden, or gone with its native window.
      ! xwininfo -id "$window" 2>/dev/null | grep -q IsViewable || fail "the minimised window of $name is still shown"
    done
  fi

  declare -A rss=() pss=() threads=() cpu=() cs=()
  sleep_until "$sample_at"
  for name in "${programs[@]}"; do
    rss[$name]=$(status_kib "${pid_of[$name]}" VmRSS)
    pss[$name]=$(pss_kib "${pid_of[$name]}")
    threads[$name]=$(status_kib "${pid_of[$name]}" Threads)
  done
  sleep_until "$idle_from"
  checks=$(requests)
  for name in "${programs[@]}"; do
    cpu[$name]=$(cpu_ns "${pid_of[$name]}")
    cs[$name]=$(switches "${pid_of[$name]}")
  done
  sleep_until $((idle_from + idle_for))
  for name in "${programs[@]}"; do
    cpu[$name]=$(($(cpu_ns "${pid_of[$name]}") - cpu[$name]))
    cs[$name]=$(($(switches "${pid_of[$name]}") - cs[$name]))
  done
  (($(requests) == checks)) || echo "resources: warning: a program checked the site while idle"
  for name in "${programs[@]}"; do kill -0 "${pid_of[$name]}" 2>/dev/null || fail "$name ended during the run"; done
  for name in "${programs[@]}"; do pid=${pid_of[$name]} stop "$name"; done

  local table=""
  for name in "${programs[@]}"; do
    table+="$name ${rss[$name]} ${pss[$name]} ${threads[$name]} ${cpu[$name]} ${cs[$name]} ${dock[$name]}"$'\n'
  done
  awk -v per="$idle_for" "$table_awk"'
    function verdict(ok) { return ok ? "met" : "MISSED" }
    END {
      header()
      row("VmRSS at 20 s, MiB", ".1f", 2, 1 / 1024)
      row("Pss at 20 s, MiB", ".1f", 3, 1 / 1024)
      row("threads at 20 s", "d", 4, 1)
      row("idle CPU, ms per minute", ".2f", 5, 60 / per / 1e6)
      row("idle context switches per minute", ".1f", 6, 60 / per)
      row("start to docked icon, ms (median)", "d", 7, 1)
      for (i = 3; i <= n; i++)
        printf "goals for %s: VmRSS <= 0.95 x fair_floor %s; idle switches <= tray_floor + 1 per minute %s;" \
          " time to icon <= 1.05 x tray_floor %s\n", name[i],
          verdict(v[name[i], 2] <= 0.95 * v["fair_floor", 2]),
          verdict(v[name[i], 6] <= v["tray_floor", 6] + per / 60),
          verdict(v[name[i], 7] <= 1.05 * v["tray_floor", 7])
    }' <<<"$table"
}

side_by_side open
side_by_side tray
