#!/usr/bin/env bash
# Runs a command on a private Wayland desktop: a headless sway (1024x768,
# Xwayland on demand) with waybar as its status-notifier tray, on a session
# bus of its own that starts nothing on demand, all gone when it ends.
#   scripts/with-sway.sh [--no-bar] [--writable DIR]... command [args...]
# --no-bar leaves the tray out (the command may start `waybar` itself later;
# its configuration is in place). sway refuses to run as root, so as root the
# desktop and the command run as nobody; --writable gives nobody a folder to
# write (the command's output).
# The command finds WAYLAND_DISPLAY, DISPLAY (Xwayland), SWAYSOCK and
# DBUS_SESSION_BUS_ADDRESS in its environment.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/private-desktop.sh"

bar=1
writable=()
while (($#)); do
  case $1 in
    --no-bar) bar=0; shift ;;
    --writable) writable+=("$2"); shift 2 ;;
    --on-bus) on_bus=1; shift ;;
    *) break ;;
  esac
done
options=()
((bar)) || options+=(--no-bar)

((EUID)) || exec_as_nobody "$0" "${options[@]}" "$@"

if [[ -z ${on_bus:-} ]]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # What the bus starts and what runs on the desktop find their home here.
  export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/home/.config TOVINEX_SWAY_WORK=$work
  mkdir -p "$XDG_CONFIG_HOME/waybar"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  # The bus daemon drops any capability, so it reads its copy.
  cp "$here/../tests/tray/session-bus.conf" "$work/session-bus.conf"
  dbus-run-session --config-file="$work/session-bus.conf" -- "$0" --on-bus "${options[@]}" "$@"
  exit
fi

work=$TOVINEX_SWAY_WORK
unset TOVINEX_SWAY_WORK DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM SESSION_MANAGER XDG_CURRENT_DESKTOP
pid=
cleanup() {
  # A test may have stopped the compositor; stopped, it would never end.
  if [[ -n $pid ]]; then
    kill "$pid" 2>/dev/null && kill -CONT "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
}
clean_up_on_exit cleanup

cat >"$XDG_CONFIG_HOME/waybar/config" <<'EOF'
{ "layer": "top", "position": "top", "height": 26,
  "modules-left": [], "modules-center": [], "modules-right": ["tray"],
  "tray": { "icon-size": 20, "spacing": 4 } }
EOF
cat >"$XDG_CONFIG_HOME/waybar/style.css" <<'EOF'
* { font-family: "DejaVu Sans"; font-size: 12px; }
window#waybar { background: #303030; }
EOF
cat >"$work/sway.conf" <<EOF
output HEADLESS-1 resolution 1024x768
xwayland enable
exec printenv DISPLAY >$work/display
EOF
((bar)) && printf 'bar {\n  swaybar_command waybar\n}\n' >>"$work/sway.conf"

WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 XDG_SESSION_TYPE=wayland \
  sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
pid=$!
for _ in $(seq 200); do
  [[ -s $work/display ]] && compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*" >/dev/null && break
  kill -0 "$pid" 2>/dev/null || { cat "$work/sway.log" >&2; exit 1; }
  sleep 0.05
done
SWAYSOCK=$(compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*")
WAYLAND_DISPLAY=$(cd "$XDG_RUNTIME_DIR" && compgen -G "wayland-*" | grep -v lock | head -n1)
export SWAYSOCK WAYLAND_DISPLAY DISPLAY=$(cat "$work/display") XDG_SESSION_TYPE=wayland

"$@"
