#!/usr/bin/env bash
# Installs a built tree into a scratch prefix, as a user installs to ~/.local,
# and checks that a desktop finds the program, its entry, its icons and its
# metadata there.
#   check-install.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1 id=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() {
  echo "check-install: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null

expected=(
  bin/Tovinex
  "share/applications/$id.desktop"
  "share/metainfo/$id.metainfo.xml"
  "share/icons/hicolor/scalable/apps/$id.svg"
)
for size in 16 32 48 64 128; do expected+=("share/icons/hicolor/${size}x$size/apps/$id.png"); done
expected+=(share/doc/tovinex/copyright)
for file in "${expected[@]}"; do [[ -f $prefix/$file ]] || fail "$file is not installed"; done
[[ -x $prefix/bin/Tovinex ]] || fail "bin/Tovinex is not executable"
unexpected=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort | comm -23 - <(printf '%s\n' "${expected[@]}" | sort))
[[ -z $unexpected ]] || fail "installed beyond the program, its desktop files and its copyright: $unexpected"

# Each PNG is drawn at its folder's size.
for size in 16 32 48 64 128; do
  png=$prefix/share/icons/hicolor/${size}x$size/apps/$id.png
  [[ $(head -c 8 "$png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || fail "$png is not a PNG"
  read -r width height < <(od -An -j16 -N8 -tu1 "$png" |
    awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
  [[ $width == "$size" && $height == "$size" ]] || fail "$png is ${width}x$height"
done

# The entry names the icon and the program by what was installed.
entry=$prefix/share/applications/$id.desktop
grep -qx "Icon=$id" "$entry" || fail "the desktop entry does not name the icon $id"
grep -qx "Exec=Tovinex" "$entry" || fail "the desktop entry does not start Tovinex"

# The whole tree as a software centre reads it: metainfo, its desktop entry
# and its icon found together.
if command -v appstreamcli >/dev/null; then
  appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli rejects the installed tree"
fi
echo "check-install: ${#expected[@]} files in place"
