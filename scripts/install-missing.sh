#!/usr/bin/env bash
# Installs with apt-get (as root, or through sudo) those of the given Debian
# packages that are not installed yet, saying which on stderr; quiet when all
# are there.
#   scripts/install-missing.sh WHO PACKAGE...    WHO: the caller, for the message
set -euo pipefail
who=$1
shift
missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]})) || exit 0
echo "$who: installing ${missing[*]}" >&2
sudo=""
((EUID == 0)) || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
