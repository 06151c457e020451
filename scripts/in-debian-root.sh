#!/usr/bin/env bash
# Runs a command as root inside a Debian root made by scripts/debian-root.sh,
# in a mount namespace of its own, so that every mount is gone when it ends.
# The root is seen through an overlay whose changes are thrown away, unless
# --writable is given; the project's folder, Tovinex's cache and each folder
# given with --bind are seen at the same paths as outside, so build folders
# made inside work outside too.
#   scripts/in-debian-root.sh [--writable] [--bind DIR]... ROOT command [args...]
set -euo pipefail
cd "$(dirname "$0")/.."
writable=0 binds=()
while [[ ${1:-} == --* ]]; do
  case $1 in
    --writable) writable=1 ;;
    --bind) binds+=("$(realpath "$2")") && shift ;;
    *) echo "in-debian-root: no option $1" >&2 && exit 2 ;;
  esac
  shift
done
root=$(realpath "$1")
shift
project=$PWD
cache=${TOVINEX_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tovinex}
mkdir -p "$cache"
# The end-to-end tests take turns at their fixed ports through locks in this
# folder, also with runs outside the root and in other roots.
port_locks=/tmp/tovinex-e2e-ports
install -d -m 1777 "$port_locks"
binds+=("$port_locks")

# Only what the command is meant to see of this machine's environment.
environment=(HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8
             TOVINEX_CACHE="$cache")
for name in CI TERM DISPLAY; do [[ -v $name ]] && environment+=("$name=${!name}"); done

exec unshare --mount --propagation private bash -euo pipefail -c '
  root=$1 writable=$2 binds=$3
  shift 3
  if ((!writable)); then
    # One mount point serves every run: each mounts its own layers there, in its own namespace.
    layers=/tmp/.tovinex-root-layers
    mkdir -p "$layers"
    mount -t tmpfs tmpfs "$layers"
    mkdir "$layers/upper" "$layers/work" "$layers/merged"
    mount -t overlay overlay -o "lowerdir=$root,upperdir=$layers/upper,workdir=$layers/work" "$layers/merged"
    root=$layers/merged
    mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
    while IFS= read -r dir; do mkdir -p "$root$dir" && mount --bind "$dir" "$root$dir"; done <<<"$binds"
  fi
  mount -t proc proc "$root/proc"
  mount --rbind /sys "$root/sys"
  mount --rbind /dev "$root/dev"
  mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
  mount -t tmpfs -o mode=755 tmpfs "$root/run"
  cd "$root"
  exec chroot "$root" /usr/bin/env -i "$@"
' - "$root" "$writable" "$(printf '%s\n' "$project" "$cache" "${binds[@]}")" "${environment[@]}" bash -c 'cd "$0" 2>/dev/null || cd /; exec "$@"' "$project" "$@"
