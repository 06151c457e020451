#!/usr/bin/env bash
# Runs a command as root inside a Debian root made by scripts/debian-root.sh,
# in a mount namespace of its own, so that every mount is gone when it ends.
# The root is seen through an overlay whose changes are thrown away, unless
# --writable is given; the project's folder and Tovinex's cache are seen at
# the same paths as outside, so build folders made inside work outside too.
#   scripts/in-debian-root.sh [--writable] ROOT command [args...]
set -euo pipefail
cd "$(dirname "$0")/.."
writable=0
if [[ ${1:-} == --writable ]]; then writable=1; shift; fi
root=$(realpath "$1")
shift
project=$PWD
cache=${TOVINEX_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tovinex}
mkdir -p "$cache"

# Only what the command is meant to see of this machine's environment.
environment=(HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8
             TOVINEX_CACHE="$cache")
for name in CI TERM; do [[ -v $name ]] && environment+=("$name=${!name}"); done

exec unshare --mount --propagation private bash -euo pipefail -c '
  root=$1 writable=$2 project=$3 cache=$4
  shift 4
  if ((!writable)); then
    layers=$(mktemp -d)
    mount -t tmpfs tmpfs "$layers"
    mkdir "$layers/upper" "$layers/work" "$layers/merged"
    mount -t overlay overlay -o "lowerdir=$root,upperdir=$layers/upper,workdir=$layers/work" "$layers/merged"
    root=$layers/merged
    for dir in "$project" "$cache"; do mkdir -p "$root$dir" && mount --bind "$dir" "$root$dir"; done
    mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
  fi
  mount -t proc proc "$root/proc"
  mount --rbind /sys "$root/sys"
  mount --rbind /dev "$root/dev"
  mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
  mount -t tmpfs -o mode=755 tmpfs "$root/run"
  cd "$root"
  exec chroot "$root" /usr/bin/env -i "$@"
' - "$root" "$writable" "$project" "$cache" "${environment[@]}" bash -c 'cd "$0" 2>/dev/null || cd /; exec "$@"' "$project" "$@"
