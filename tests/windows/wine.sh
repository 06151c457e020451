#!/usr/bin/env bash
# Runs a Windows program under Wine, in a Wine prefix of the build tree's own
# (made on first use, never the user's), with the DLLs of the given folders
# on its path.
#   wine.sh PREFIX DLL_FOLDERS PROGRAM [ARGS...]    DLL_FOLDERS: a:b:c
set -euo pipefail
prefix=$1
folders=$2
shift 2

export WINEPREFIX=$prefix
# Wine's errors explain a test that fails under it. Its notes of what it lacks
# (fixme) are noise, and so are its errors without a display (a build listing
# the tests), which only say that there is none.
channels=-all
if [[ -n ${DISPLAY:-} ]]; then channels=-all,err+all; fi
export WINEDEBUG=${WINEDEBUG:-$channels}
# No Mono or Gecko: nothing here needs .NET or HTML, and Wine would ask for them.
export WINEDLLOVERRIDES="mscoree,mshtml="
WINEPATH=""
IFS=: read -ra dirs <<<"$folders"
for dir in "${dirs[@]}"; do WINEPATH+="${WINEPATH:+;}Z:$dir"; done
export WINEPATH

# Wine's loader sits at a fixed address below 2 GiB, under the fixed place of
# the data every Windows process shares, and the kernel starts the loader's
# heap at a random distance above it. Once in some thousand starts the heap
# takes that place and the process ends at once ("failed to map the shared
# user data"). Without address randomization the heap starts right after the
# loader, so every Wine process here runs without it.
if [[ ! -f $prefix/.made ]]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [[ ! -f $prefix/.made ]]; then
      rm -rf "$prefix"
      DISPLAY="" setarch -R wineboot --init >/dev/null 2>&1
      wineserver --wait
      # Windows-like fonts (Tahoma for "MS Shell Dlg"): Debian's fonts-wine,
      # which this Wine finds only in the prefix's own Fonts folder, and
      # DirectWrite, Qt's font engine, only where the registry names them.
      cp /usr/share/wine/fonts/* "$prefix/drive_c/windows/Fonts/"
      "$(dirname "$0")/wine-fonts-reg.sh" "$prefix/drive_c/windows/Fonts" >"$prefix/fonts.reg"
      DISPLAY="" setarch -R wine regedit /S "$prefix/fonts.reg" >/dev/null 2>&1
      wineserver --wait
      touch "$prefix/.made"
    fi
  ) 9>"$prefix.lock"
fi
exec setarch -R wine "$@"
