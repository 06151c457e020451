#!/usr/bin/env bash
# Prints the path of a Debian root of a release with the packages of a
# purpose installed, making it first when the cache has none. It is made with
# debootstrap from the Debian archive that this machine's apt sources name,
# and made afresh when its package list or this script changes; of the older
# roots of the same release and purpose, all but the newest go then (a run of
# another version of the tree may still be using that one).
#   scripts/debian-root.sh RELEASE PURPOSE
# RELEASE: a codename (trixie, bookworm). PURPOSE: demo or test
# (scripts/packages.sh), or base for nothing beyond the base system.
set -euo pipefail
cd "$(dirname "$0")/.."
release=$1 purpose=$2
cache=${TOVINEX_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tovinex}/roots
mkdir -p "$cache"

packages=()
[[ $purpose == base ]] || mapfile -t packages < <(TOVINEX_DEBIAN_RELEASE=$release scripts/packages.sh "$purpose")
key=$( (echo "$release ${packages[*]}" && cat "$0") | sha256sum | cut -c1-16)
name=$release-$purpose
root=$cache/$name-$key

exec 9>"$cache/$name.lock"
flock 9
if [[ ! -x $root/usr/bin/apt-get ]]; then
  # The archive of this machine's own release, as its apt sources name it.
  host_release=$(. /etc/os-release && echo "$VERSION_CODENAME")
  mirror=$(apt-get indextargets --format '$(RELEASE) $(REPO_URI)' | awk -v r="$host_release" '$1 == r { print $2; exit }')
  [[ -n $mirror ]] || { echo "debian-root: the apt sources name no archive of $host_release" >&2; exit 1; }
  echo "debian-root: making a $release root for $purpose from $mirror" >&2
  work=$root.partial
  rm -rf "$work"
  debootstrap --variant=minbase --include=debian-archive-keyring "$release" "$work" "$mirror" \
    >"$cache/$name.log" 2>&1 || { tail -n 30 "$cache/$name.log" >&2; exit 1; }
  # Nothing installed into the root starts a service.
  printf '#!/bin/sh\nexit 101\n' >"$work/usr/sbin/policy-rc.d"
  chmod +x "$work/usr/sbin/policy-rc.d"
  if ((${#packages[@]})); then
    scripts/in-debian-root.sh --writable "$work" sh -c \
      'DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$@" && apt-get clean' - \
      "${packages[@]}" >>"$cache/$name.log" 2>&1 || { tail -n 30 "$cache/$name.log" >&2; exit 1; }
  fi
  mv "$work" "$root"
  find "$cache" -maxdepth 1 -name "$name-*" ! -name '*.partial' ! -path "$root" -printf '%T@ %p\n' | sort -rn |
    tail -n +2 | cut -d' ' -f2- | xargs -r rm -rf
fi
echo "$root"
