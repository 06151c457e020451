#!/usr/bin/env bash
# The Windows build under Wine beside the same two floors built with the same
# toolchain (tray_floor.exe and fair_floor.exe, see resources.sh), on one
# virtual desktop in a network namespace of its own with loopback only.
#   tests/bench/resources-wine.sh [build-dir]     (default: build-windows in the checkout)
# The build is one of scripts/build-windows.sh aimed at the sample site on
# 127.0.0.1 (TOVINEX_SAMPLE_SITE set); TOVINEX_BENCH_BASE=folder[:folder...]
# adds the portable folders of other builds to the same run, as base1...
#
# Measured: the time from a program's start to its icon docked in trayer
# (Wine's explorer.exe holds every icon, so one program at a time): the median
# of 15 starts (TOVINEX_BENCH_STARTS) of each, in alternating order, after one
# start of each that is not counted; then every program side by side, the
# settings windows left open: VmRSS and threads 20 s after start. Wine's own
# processes (wineserver, explorer.exe) are counted in none of them.
set -euo pipefail
self=$(realpath "$0")
# shellcheck source=tests/bench/bench-desktop.sh
source "$(dirname "$self")/bench-desktop.sh"

starts=${TOVINEX_BENCH_STARTS:-15}
sample_at=20

if [[ ${1:-} != --on-desktop ]]; then
  build=$(realpath -m "${1:-$(dirname "$self")/../../build-windows}")
  cache=$build/CMakeCache.txt
  [[ -f $cache && -d $build/portable/Tovinex ]] || fail "no Windows build in $build: run scripts/build-windows.sh"
  site=$(sed -n 's/^TOVINEX_SAMPLE_SITE:FILEPATH=//p' "$cache")
  port=$(sed -n 's/^TOVINEX_SITE_PORT:STRING=//p' "$cache")
  [[ -x $site ]] || fail "the build names no sample site: build it with -DTOVINEX_SAMPLE_SITE=..."
  IFS=: read -ra bases <<<"${TOVINEX_BENCH_BASE:-}"
  for ((i = 0; i < ${#bases[@]}; i++)); do
    [[ -f ${bases[i]}/Tovinex.exe ]] || fail "TOVINEX_BENCH_BASE holds no portable folder ${bases[i]}"
    bases[i]=$(realpath "${bases[i]}")
  done
  TOVINEX_BENCH_BASE=$(IFS=:; echo "${bases[*]}")
  export TOVINEX_BENCH_BASE
  cd "$(dirname "$self")/../.."
  cmake --build "$build" --target tray_floor fair_floor --parallel 6 >/dev/null
  # Root needs no user namespace for a network one, and in the Debian 13 root,
  # where the Windows build lives, a chrooted process may make none.
  as_root=(--map-root-user)
  ((EUID)) || as_root=()
  exec unshare --net "${as_root[@]}" bash -c 'ip link set lo up && exec "$@"' - \
    scripts/with-desktop.sh "$self" --on-desktop "$build" "$site" "$port"
fi

# On the desktop.
build=$2 site=$3 port=$4
work=$(mktemp -d)
pids=()
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset QT_QPA_PLATFORM WINEPATH
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wineserver -k 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_site "$site" "$port"

# Each program in a copy of the portable folder, beside no settings file.
programs=(tray_floor fair_floor Tovinex)
declare -A folder=([tray_floor]=$build/portable/Tovinex [fair_floor]=$build/portable/Tovinex
  [Tovinex]=$build/portable/Tovinex) exe=([tray_floor]=tray_floor.exe [fair_floor]=fair_floor.exe
  [Tovinex]=Tovinex.exe)
fetching=(fair_floor Tovinex)
IFS=: read -ra bases <<<"${TOVINEX_BENCH_BASE:-}"
for ((i = 0; i < ${#bases[@]}; i++)); do
  name=base$((i + 1))
  programs+=("$name") fetching+=("$name")
  folder[$name]=${bases[i]} exe[$name]=Tovinex.exe
done
for name in "${programs[@]}"; do
  cp -r "${folder[$name]}" "$work/$name"
  rm -f "$work/$name/Tovinex.ini"
done
cp "$build/tray_floor.exe" "$work/tray_floor/"
# fair_floor fetches with Qt Network, which the program does without.
cp "$build/fair_floor.exe" "$build/Qt6Network.dll" "$work/fair_floor/"

# A prefix with Windows-like fonts, as the Windows tests make theirs, and its
# explorer.exe running before anything is timed.
setarch -R wineboot --init >/dev/null 2>&1
wineserver --wait || true
cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
setarch -R wine cmd /c exit >/dev/null 2>&1 || true

find_panel
icons() { xwininfo -id "$panel" -tree 2>/dev/null | grep -c '"explorer.exe"' || true; }

# Starts program $1; sets started (microseconds) and pid, the Windows process.
start() {
  local args=()
  [[ $1 != fair_floor ]] || args=("$port")
  started=$(now_us)
  (cd "$work/$1" && exec setarch -R wine "${exe[$1]}" "${args[@]}") >>"$work/$1.log" 2>&1 &
  pid=$!
  pids+=("$pid")
}

# Waits for $1 icons in the tray; prints the milliseconds since $started.
wait_icons() {
  until (($(icons) >= $1)); do
    (($(now_us) - started < 30000000)) || fail "no icon docked within 30 s"
    sleep 0.005
  done
  echo $((($(now_us) - started) / 1000))
}

echo "resources under Wine: $starts starts of each program, one at a time"
declare -A dock_ms=() dock=()
for ((i = -1; i < starts; i++)); do
  shift_by=$(((i + ${#programs[@]}) % ${#programs[@]}))
  for name in "${programs[@]:shift_by}" "${programs[@]:0:shift_by}"; do
    start "$name"
    ms=$(wait_icons 1)
    ((i < 0)) || dock_ms[$name]+="$ms "
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    until (($(icons) == 0)); do sleep 0.02; done
  done
done
report_starts

echo
echo "resources under Wine: every program side by side, settings windows open; figures at $sample_at s"
declare -A pid_of=()
before=$(requests)
for name in "${programs[@]}"; do
  start "$name"
  pid_of[$name]=$pid
done
run_started=$started
wait_icons ${#programs[@]} >/dev/null
sleep $((sample_at - ($(now_us) - run_started) / 1000000))
(($(requests) >= before + ${#fetching[@]})) || fail "not every program made its first check in $sample_at s"
table=""
for name in "${programs[@]}"; do
  kill -0 "${pid_of[$name]}" 2>/dev/null || fail "$name ended during the run"
  table+="$name $(status_kib "${pid_of[$name]}" VmRSS) $(status_kib "${pid_of[$name]}" Threads) ${dock[$name]}"$'\n'
done
awk "$table_awk"'
  END {
    header()
    row("VmRSS at 20 s, MiB", ".1f", 2, 1 / 1024)
    row("threads at 20 s", "d", 3, 1)
    row("start to docked icon, ms (median)", "d", 4, 1)
  }' <<<"$table"
