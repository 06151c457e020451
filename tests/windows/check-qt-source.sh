#!/usr/bin/env bash
# The source archive of the Qt that the Windows packages ship: Debian's
# qt6-base of the version the toolchain was built from, every patch of its
# series applied (each comes off again, last first), the recipe that built
# it with the script that fetched the source, and its configure options and
# the toolchain file they name in BUILDING.txt.
#   check-qt-source.sh ARCHIVE RECIPE
set -euo pipefail
archive=$1 recipe=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "check-qt-source: $*" >&2
  exit 1
}

top=Tovinex-qt-source
tar -xJf "$archive" -C "$work" --wildcards "$top/BUILDING.txt" "$top/windows-toolchain.sh" "$top/debian-source.sh" "$top/*.dsc" \
  "$top/qt6-base-*/debian/patches/*" "$top/qt6-base-*/.pc/applied-patches" || fail "$archive lacks its parts"
tree=$(echo "$work/$top"/qt6-base-*)
dsc=$(echo "$work/$top"/qt6-base_*.dsc)
qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
[[ $(basename "$dsc") == "qt6-base_$qt_version.dsc" ]] || fail "$(basename "$dsc") is not qt6-base $qt_version"
for script in "$recipe" "$(dirname "$recipe")/debian-source.sh"; do
  cmp -s "$work/$top/$(basename "$script")" "$script" || fail "the archive's $(basename "$script") is not $script"
done

options=$(grep -o -- '-D\(FEATURE\|QT\)_[A-Za-z0-9_]*=[^ ]*' "$recipe" | sort -u)
[[ -n $options ]] || fail "no configure options in $recipe"
while read -r option; do
  grep -qF -- "$option" "$work/$top/BUILDING.txt" || fail "BUILDING.txt does not give the option $option"
done <<<"$options"

# The configure command by hand needs the toolchain file only the recipe writes.
toolchain=$(awk -v start="cat >\"\$prefix/mingw-w64-x86_64.cmake\" <<'EOF'" '$0 == start {on = 1; next}
  on && $0 == "EOF" {exit} on' "$recipe")
[[ -n $toolchain ]] || fail "no toolchain file in $recipe"
while read -r line; do
  grep -qxF -- "$line" "$work/$top/BUILDING.txt" || fail "BUILDING.txt does not give the toolchain file's line $line"
done <<<"$toolchain"

series=$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$tree/debian/patches/series")
[[ -n $series ]] || fail "the series names no patch"
[[ $series == "$(cat "$tree/.pc/applied-patches")" ]] || fail "not every patch of the series is applied"
# The files the patches change, as the patched tree holds them.
changed=$(sed -n 's|^+++ [^/]*/\([^[:space:]]*\).*|\1|p' "$tree"/debian/patches/* | grep -v '^dev/null$' | sort -u)
tar -xJf "$archive" -C "$work" $(sed "s|^|$top/$(basename "$tree")/|" <<<"$changed") ||
  fail "the archive lacks files that the patches change"
for patch in $(tac "$tree/.pc/applied-patches"); do
  (cd "$tree" && patch -R -p1 -s -f --no-backup-if-mismatch <"debian/patches/$patch" >/dev/null) ||
    fail "$patch does not come off the tree: it was not applied as it stands"
done
echo "check-qt-source: qt6-base $qt_version, $(wc -l <<<"$series") patches applied, the recipe and its $(wc -l <<<"$options") options, the toolchain file"
