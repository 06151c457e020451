#!/usr/bin/env bash
# Runs a command on a private virtual desktop: an Xvfb screen, the openbox
# window manager and a trayer notification area, all gone when it ends.
#   scripts/with-desktop.sh [--dbus] command [args...]
# --dbus gives the command a private session bus (with no notification server
# on it, unless the command starts one). Without it the session bus address
# points nowhere, so that no bus is autolaunched through X11 and Qt's tray and
# balloons take their X11 path.
set -euo pipefail

dbus=0
if [[ ${1:-} == --dbus ]]; then dbus=1; shift; fi

work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# -displayfd lets Xvfb pick a free display itself, so desktops can run side by side.
# -noreset: by default the server resets when its last client leaves, and a
# client that connects during the reset is dropped (as xsetroot was, right
# after the probe below, on a busy machine).
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
unset SESSION_MANAGER WAYLAND_DISPLAY
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus
if ((dbus)); then
  eval "$(dbus-launch --sh-syntax)"
  pids+=("$DBUS_SESSION_BUS_PID")
fi

xsetroot -solid "#4a7aa8"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
trayer --edge bottom --align right --widthtype request --height 24 --SetDockType true --expand true \
  --transparent false --tint 0xdddddd >"$work/trayer.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do xdotool search --classname trayer >/dev/null 2>&1 && break; sleep 0.05; done

"$@"
