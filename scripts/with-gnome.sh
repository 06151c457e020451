#!/usr/bin/env bash
# Runs a command on a private GNOME desktop: GNOME Shell headless on Wayland
# (1024x768, Xwayland on demand) with the AppIndicator extension as its
# status-notifier tray, on a session bus and a system bus of its own, all
# gone when it ends, or when it is ended.
#   scripts/with-gnome.sh [--writable DIR]... command [args...]
# As root the desktop and the command run as nobody: the shell would greet
# root with a banner of its own, and the test opens the shell's Eval, which
# runs any code it is given as the shell's user. --writable gives nobody a
# folder to write (the command's output).
# The command finds WAYLAND_DISPLAY, DISPLAY and XAUTHORITY (Xwayland) and
# DBUS_SESSION_BUS_ADDRESS in its environment; org.gnome.Shell.Eval and
# org.gnome.Shell.Screenshot answer, and no banner is up.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/private-desktop.sh"

writable=()
while (($#)); do
  case $1 in
    --writable) writable+=("$2"); shift 2 ;;
    *) break ;;
  esac
done

((EUID)) || exec_as_nobody "$0" "$@"

unset DISPLAY WAYLAND_DISPLAY XAUTHORITY QT_QPA_PLATFORM SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS
work=$(mktemp -d)
started=()
command=
# The command with what it left behind first, then the rest, latest first,
# each gone before the next: the shell, left without its buses, would end
# without taking down Xwayland's lock and socket.
cleanup() {
  local pid
  if [[ -n $command ]]; then
    kill -- "-$command" 2>/dev/null || true
    wait "$command" 2>/dev/null || true
  fi
  for pid in "${started[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
clean_up_on_exit cleanup

# Waits up to 60 s for a condition, while the process it depends on lives.
await() {
  local what=$1 pid=$2
  shift 2
  for _ in $(seq 600); do
    "$@" 2>/dev/null && return
    kill -0 "$pid" 2>/dev/null || { echo "with-gnome: $what ended" >&2; cat "$work"/*.log >&2; exit 1; }
    sleep 0.1
  done
  echo "with-gnome: no $what within 60 s" >&2
  cat "$work"/*.log >&2
  exit 1
}

# What the buses start and what runs on the desktop find their home here.
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/home/.config \
  XDG_DATA_HOME=$work/home/.local/share XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$XDG_DATA_HOME/gnome-shell" "$work/services"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The session bus starts only the shell's notification service and the
# settings' store; the system bus, which the shell must find, starts nothing.
for service in org.gnome.Shell.Notifications ca.desrt.dconf; do
  grep -v '^SystemdService=' "/usr/share/dbus-1/services/$service.service" >"$work/services/$service.service"
done
for bus in session system; do
  cat >"$work/$bus-bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>$bus</type>
  <listen>unix:path=$work/$bus-bus</listen>
  <auth>EXTERNAL</auth>
  $([[ $bus == session ]] && echo "<servicedir>$work/services</servicedir>")
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
  dbus-daemon --nofork --nopidfile --config-file="$work/$bus-bus.conf" >"$work/$bus-bus.log" 2>&1 &
  started+=($!)
  await "$bus bus" $! test -S "$work/$bus-bus"
done
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/session-bus DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/system-bus

# The test's own extension opens the shell's Eval and Screenshot, and takes
# down the banner the shell puts up about it: a headless shell counts as
# idle, so a banner never times out and would hold back every later one.
test_extension=tovinex-test@tovinex
extension_dir=$XDG_DATA_HOME/gnome-shell/extensions/$test_extension
shell_version=$(gnome-shell --version)
shell_version=${shell_version##* }
shell_version=${shell_version%%.*}
mkdir -p "$extension_dir"
cat >"$extension_dir/metadata.json" <<EOF
{ "uuid": "$test_extension", "name": "Tovinex test", "description": "Unsafe mode for the tests",
  "shell-version": ["$shell_version"] }
EOF
what_it_does='
function enable() {
  global.context.unsafe_mode = true;
  Main.messageTray.getSources().forEach(source => source.destroy());
}
function disable() { global.context.unsafe_mode = false; }'
# From GNOME 45 on an extension is a module with a class as its default
# export; before, a script with functions of those names.
if ((shell_version >= 45)); then
  cat >"$extension_dir/extension.js" <<EOF
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
$what_it_does
export default class extends Extension {
  enable() { enable(); }
  disable() { disable(); }
}
EOF
else
  cat >"$extension_dir/extension.js" <<EOF
const Main = imports.ui.main;
function init() {}
$what_it_does
EOF
fi
gsettings set org.gnome.shell enabled-extensions "['ubuntu-appindicators@ubuntu.com', '$test_extension']"
# Nor the welcome tour, nor the warning that the screen cannot be locked.
gsettings set org.gnome.shell welcome-dialog-last-shown-version 999
touch "$XDG_DATA_HOME/gnome-shell/lock-warning-shown"

XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME LIBGL_ALWAYS_SOFTWARE=1 \
  gnome-shell --headless --wayland --wayland-display "gnome-$$" --virtual-monitor 1024x768 \
  >"$work/gnome-shell.log" 2>&1 &
started=($! "${started[@]}")

eval_in_shell() {
  gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell --method org.gnome.Shell.Eval "$1"
}
evaluates() { [[ $(eval_in_shell 1) == "(true, '1')" ]]; }
await "GNOME Shell's Eval" "${started[0]}" evaluates
# The shell starts in the overview; the desktop as after a click away, once
# the start has ended: GNOME 48's start waits for the overview to be laid
# out, and waits for ever when it is hidden meanwhile.
on_desktop() {
  local script="Main.layoutManager._startingUp ? 0 : Main.overview.visible ? (Main.overview.hide(), 0) : 1"
  [[ $(eval_in_shell "$script") == "(true, '1')" ]]
}
await "GNOME Shell's desktop" "${started[0]}" on_desktop
# Xwayland, which the shell starts on the first client, takes only clients
# that bring its key.
xwayland=$(eval_in_shell "GLib.getenv('DISPLAY') + ' ' + GLib.getenv('XAUTHORITY')")
read -r DISPLAY XAUTHORITY <<<"${xwayland:9:-3}"
export DISPLAY XAUTHORITY WAYLAND_DISPLAY=gnome-$$ XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME

# In a process group of its own, which the clean-up ends.
set -m
"$@" &
command=$!
set +m
wait "$command"
