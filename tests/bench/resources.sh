#!/usr/bin/env bash
# What Tovinex costs in the tray beside the toolkit's floor (tray_floor: one
# Qt tray icon with one menu), both on one virtual desktop (Xvfb, openbox,
# trayer) in a network namespace of their own with loopback only.
#   tests/bench/resources.sh [build-dir]     (default: build-bench in the checkout)
#
# Tovinex is the demo build, pointed at the sample site on 127.0.0.1, with no
# settings file, so with the 5-minute interval. Printed for each program:
# - time from its start to its 22x22 icon docked in trayer's panel, the median
#   of several starts, one program at a time, alternating;
# - then, both running side by side: VmRSS, Pss and threads 20 s after start;
# - CPU time and context switches summed over all threads over 60 s of idle.
#   Idle begins 60 s after start: Tovinex's first check is done and the 50 s
#   balloon it raised has gone; its next check is due at 5 minutes.
# Then the ratios Tovinex / floor and the goals.
set -euo pipefail
self=$(realpath "$0")

port=18451 # the namespace is private, so any port is free
starts=${TOVINEX_BENCH_STARTS:-7}
sample_at=20 idle_from=60 idle_for=60

fail() {
  echo "resources: $*" >&2
  exit 1
}

if [[ ${1:-} != --on-desktop ]]; then
  build=$(realpath -m "${1:-$(dirname "$self")/../../build-bench}")
  cd "$(dirname "$self")/../.."
  for tool in cmake ninja Xvfb openbox trayer xdotool xwininfo unshare ip; do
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

# Waits for the icon of program $1 (process $pid) to dock; prints the
# milliseconds since its start.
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

echo "resources: $starts starts of each program, one at a time"
dock_floor=() dock_tovinex=()
for ((i = 0; i < starts; i++)); do
  for name in tray_floor Tovinex; do
    start "$name"
    ms=$(wait_docked "$name")
    if [[ $name == tray_floor ]]; then dock_floor+=("$ms"); else dock_tovinex+=("$ms"); fi
    stop "$name"
  done
done
echo "  tray_floor ms: ${dock_floor[*]}"
echo "  Tovinex    ms: ${dock_tovinex[*]}"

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

echo "resources: both side by side; figures at $sample_at s, idle from $idle_from s for $idle_for s"
before=$(requests)
start tray_floor
floor_pid=$pid floor_started=$started
start Tovinex
tovinex_pid=$pid tovinex_started=$started
pid=$floor_pid started=$floor_started wait_docked tray_floor >/dev/null
pid=$tovinex_pid started=$tovinex_started wait_docked Tovinex >/dev/null

sleep_until() { # seconds after $tovinex_started
  local left=$(($1 * 1000000 - ($(now_us) - tovinex_started)))
  ((left <= 0)) || sleep "$(printf '%d.%06d' $((left / 1000000)) $((left % 1000000)))"
}
sleep_until "$sample_at"
for who in floor tovinex; do
  p=${who}_pid
  declare "${who}_rss=$(status_kib "${!p}" VmRSS)" "${who}_pss=$(pss_kib "${!p}")" \
    "${who}_threads=$(status_kib "${!p}" Threads)"
done
(($(requests) > before)) || fail "Tovinex made no first check in $sample_at s"

sleep_until "$idle_from"
checks=$(requests)
for who in floor tovinex; do
  p=${who}_pid
  declare "${who}_cpu0=$(cpu_ns "${!p}")" "${who}_cs0=$(switches "${!p}")"
done
sleep_until $((idle_from + idle_for))
for who in floor tovinex; do
  p=${who}_pid
  declare "${who}_cpu=$(($(cpu_ns "${!p}") - ${who}_cpu0))" "${who}_cs=$(($(switches "${!p}") - ${who}_cs0))"
done
(($(requests) == checks)) || echo "resources: warning: Tovinex checked the site while idle"
for p in "$floor_pid" "$tovinex_pid"; do kill -0 "$p" 2>/dev/null || fail "a program ended during the run"; done

floor_dock=$(median "${dock_floor[@]}")
tovinex_dock=$(median "${dock_tovinex[@]}")
awk -v fr="$floor_rss" -v tr="$tovinex_rss" -v fp="$floor_pss" -v tp="$tovinex_pss" \
  -v ft="$floor_threads" -v tt="$tovinex_threads" -v fc="$floor_cpu" -v tc="$tovinex_cpu" \
  -v fs="$floor_cs" -v ts="$tovinex_cs" -v fd="$floor_dock" -v td="$tovinex_dock" -v per="$idle_for" '
  function ratio(a, b) { return b > 0 ? sprintf("%.2f", a / b) : (a > 0 ? "inf" : "-") }
  function verdict(ok) { return ok ? "met" : "MISSED" }
  BEGIN {
    printf "\n%-34s %12s %12s %8s\n", "", "tray_floor", "Tovinex", "ratio"
    printf "%-34s %12.1f %12.1f %8s\n", "VmRSS at 20 s, MiB", fr / 1024, tr / 1024, ratio(tr, fr)
    printf "%-34s %12.1f %12.1f %8s\n", "Pss at 20 s, MiB", fp / 1024, tp / 1024, ratio(tp, fp)
    printf "%-34s %12d %12d %8s\n", "threads", ft, tt, ratio(tt, ft)
    printf "%-34s %12.2f %12.2f %8s\n", "idle CPU, ms per minute", fc / 1e6 * 60 / per, tc / 1e6 * 60 / per, ratio(tc, fc)
    printf "%-34s %12.1f %12.1f %8s\n", "idle context switches per minute", fs * 60 / per, ts * 60 / per, ratio(ts, fs)
    printf "%-34s %12d %12d %8s\n", "start to docked icon, ms (median)", fd, td, ratio(td, fd)
    printf "\ngoals: VmRSS <= 1.15 x floor: %s; idle switches <= floor + 1 per minute: %s; time to icon <= 1.2 x floor: %s\n",
      verdict(tr <= 1.15 * fr), verdict(ts * 60 / per <= fs * 60 / per + 1), verdict(td <= 1.2 * fd)
  }'
