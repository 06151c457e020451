#!/usr/bin/env bash
# Runs a command on a private KDE Plasma desktop (Plasma 5 or 6): kwin_wayland
# (1024x768, with Xwayland) shown in a window of an Xvfb screen of its own,
# and plasmashell, with its panel's system tray and notifications, on a
# session and a system bus of their own, all gone when it ends, also when it
# is killed.
#   scripts/with-kde.sh [--no-shell] [--writable DIR]... command [args...]
# --no-shell: kwin alone, without plasmashell, whose clipboard applet reads
# every new copy at once and so hides a program's wait for the compositor.
# As root the desktop and the command run as nobody: kwin and plasmashell
# would run as root, but no user's session does, and a test's should not
# either; --writable gives nobody a folder to write (the command's output).
# The command finds WAYLAND_DISPLAY, DISPLAY (Xwayland) and
# DBUS_SESSION_BUS_ADDRESS in its environment, and in TOVINEX_KDE_SCREEN the
# Xvfb display whose screen is kwin's, to take screenshots from.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/private-desktop.sh"

plasma=1
writable=()
while (($#)); do
  case $1 in
    --no-shell) plasma=0; shift ;;
    --writable) writable+=("$2"); shift 2 ;;
    *) break ;;
  esac
done
options=()
((plasma)) || options+=(--no-shell)
((EUID)) || exec_as_nobody "$0" "${options[@]}" "$@"

READY=60 # seconds the desktop may take to come up, on a busy machine too
work=$(mktemp -d "${TMPDIR:-/tmp}/tovinex-kde.XXXXXX")
# Everything this run starts carries the mark in its environment, also what
# the buses start on demand and what may outlive them, so that it all ends
# with the run.
mark=TOVINEX_KDE_RUN=$work
marked() {
  grep -lzx -- "$mark" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3 || true
}
cleanup() {
  export -n TOVINEX_KDE_RUN
  local pids
  pids=$(marked)
  if [[ -n $pids ]]; then
    kill $pids 2>/dev/null || true
    # A test may have stopped the compositor; stopped, it would never end.
    kill -CONT $pids 2>/dev/null || true
  fi
  for _ in $(seq 100); do
    pids=$(marked)
    [[ -z $pids ]] && break
    sleep 0.05
  done
  [[ -z $pids ]] || kill -KILL $pids 2>/dev/null || true
  rm -rf "$work"
}
clean_up_on_exit cleanup

export TOVINEX_KDE_RUN=$work
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/home/.config \
  XDG_DATA_HOME=$work/home/.local/share XDG_CACHE_HOME=$work/home/.cache
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM SESSION_MANAGER XDG_CURRENT_DESKTOP DBUS_SESSION_BUS_ADDRESS
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"

fail() {
  echo "with-kde: $1" >&2
  local log
  for log in "$work"/*.log; do [[ -s $log ]] && { echo "--- ${log##*/}" >&2; tail -n 40 "$log" >&2; }; done
  exit 1
}
# Waits, bounded, for a command to succeed while the process lives.
await() {
  local what=$1 pid=$2
  shift 2
  local deadline=$((SECONDS + READY))
  until "$@" >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || fail "$what: its process ended"
    ((SECONDS < deadline)) || fail "no $what within $READY seconds"
    sleep 0.1
  done
}

# A bus of the run's own. Both start nothing on demand but what the session
# bus is given below: on a bus that knew other notification servers, an early
# question to the notification service would start one of those, and
# plasmashell would then find its name taken.
start_bus() {
  local name=$1 config=$2
  # The bus daemon drops any capability, so it reads its copy.
  dbus-daemon --config-file="$config" --nofork --print-address=3 3>"$work/$name.address" >/dev/null 2>"$work/$name.log" &
  await "$name bus" $! test -s "$work/$name.address"
  head -n1 "$work/$name.address"
}
cp "$here/../tests/tray/session-bus.conf" "$work/system-bus.conf"
DBUS_SYSTEM_BUS_ADDRESS=$(start_bus system "$work/system-bus.conf")
# What plasmashell starts through the session bus: the activity manager, and
# kded, which serves the status-notifier watcher: Plasma 6's kded6, or
# Plasma 5's kded5.
for kded in kded6 kded5; do
  [[ -f /usr/share/dbus-1/services/org.kde.$kded.service ]] && break
done
mkdir "$work/services"
for service in ActivityManager "$kded"; do
  cp "/usr/share/dbus-1/services/org.kde.$service.service" "$work/services/"
done
sed "s|</busconfig>|  <servicedir>$work/services</servicedir>\n</busconfig>|" \
  "$here/../tests/tray/session-bus.conf" >"$work/session-bus.conf"
DBUS_SESSION_BUS_ADDRESS=$(start_bus session "$work/session-bus.conf")
export DBUS_SYSTEM_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS

bus_has() {
  busctl --user call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus NameHasOwner s "$1" |
    grep -q true
}

# The packaged kwin_wayland carries a file capability (cap_sys_resource) that
# a container's bounding set may lack, and then the kernel refuses to run it
# at all, even for root; a copy has none.
cp /usr/bin/kwin_wayland "$work/kwin_wayland"
# kwin's start-up application tells Xwayland's display.
cat >"$work/started" <<EOF
#!/bin/sh
printenv DISPLAY >"$work/display.new" && mv "$work/display.new" "$work/display"
EOF
chmod +x "$work/started"
export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=${kded#kded}
# As Plasma 6's session start does: without its menu of applications kwin
# finds no program's desktop file, and so refuses plasmashell the protocols
# it names there, the task manager's list of windows among them.
[[ $kded == kded5 ]] || export XDG_MENU_PREFIX=plasma-
# kwin 6 composites with OpenGL only on a DRM render node, which a headless
# machine lacks, and without OpenGL it has no screenshot service: the screen
# is read from the X server kwin shows its output on instead, which works
# alike on kwin 5. Like with-desktop.sh's, it picks a free display itself.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/screen" >"$work/xvfb.log" 2>&1 &
await "Xvfb" $! test -s "$work/screen"
export TOVINEX_KDE_SCREEN=:$(head -n1 "$work/screen")
"$work/kwin_wayland" --x11-display "$TOVINEX_KDE_SCREEN" --xwayland --width 1024 --height 768 \
  --socket wayland-kde --no-lockscreen "$work/started" >"$work/kwin.log" 2>&1 &
kwin=$!
await "kwin's Xwayland" "$kwin" test -s "$work/display"
export WAYLAND_DISPLAY=wayland-kde DISPLAY=$(cat "$work/display")

if ((plasma)); then
  # Without these the activity manager the shell needs aborts, and the shell
  # refuses to load.
  dbus-update-activation-environment WAYLAND_DISPLAY DISPLAY QT_QPA_PLATFORM=wayland
  QT_QPA_PLATFORM=wayland plasmashell --no-respawn >"$work/plasmashell.log" 2>&1 &
  shell=$!
  await "plasmashell's notification service" "$shell" bus_has org.freedesktop.Notifications
  # A session's start-up has kded load its watcher of status-notifier items;
  # the bus starts kded for the call.
  await "kded's status-notifier watcher" "$shell" busctl --user call "org.kde.$kded" /kded "org.kde.$kded" \
    loadModule s statusnotifierwatcher
  await "system tray as a status-notifier host" "$shell" sh -c "busctl --user get-property \
    org.kde.StatusNotifierWatcher /StatusNotifierWatcher org.kde.StatusNotifierWatcher \
    IsStatusNotifierHostRegistered | grep -q true"
fi

# In the background, so that a signal to the run ends it at once.
"$@" &
wait $!
