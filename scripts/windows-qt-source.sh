#!/usr/bin/env bash
# The corresponding source of the Qt that scripts/windows-toolchain.sh built,
# which the LGPL asks to be offered with Qt's DLLs: Debian's qt6-base source
# of that version as dpkg-source unpacks it, Debian's patches applied, the
# recipe that configured and built it, and how to build it again. Made once for
# a toolchain and a version of this script, in the cache beside the toolchain;
# the recipe itself stays as it is, so that the toolchain's cache stays valid.
# Prints a folder holding Tovinex-qt-source/ (the unpacked tree in it) and
# its archive qt-source.tar.xz; quiet when they are already there.
#   scripts/windows-qt-source.sh TOOLCHAIN_PREFIX
set -euo pipefail
prefix=$1
cd "$(dirname "$0")/.."
recipe=scripts/windows-toolchain.sh

qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
out=$(dirname "$prefix")/windows-qt-source-${prefix##*-}-$(sha256sum "$0" | cut -c1-16)
exec 9>"$out.lock"
flock 9
if [[ -f $out/.complete ]]; then
  echo "$out"
  exit 0
fi
echo "windows-qt-source: fetching qt6-base $qt_version and packing its source (a few minutes)" >&2
rm -rf "$out"
top=$out/Tovinex-qt-source
mkdir -p "$top"
tree=$(scripts/debian-source.sh qt6-base "$qt_version" "$top" 2>"$out/fetch.log") ||
  { cat "$out/fetch.log" >&2; exit 1; }
# The unpacked tree is what the tarballs hold; the .dsc names them and their checksums.
rm -f "$top"/*.tar.*
cp "$recipe" scripts/debian-source.sh "$top/"

configure=$(sed -n '/^ *cmake -S "\$src"/,/[^\\]$/p' "$recipe")
[[ -n $configure ]] || { echo "windows-qt-source: no configure command of Qt in $recipe" >&2; exit 1; }
# The toolchain file that command names, which the recipe writes just before.
toolchain_file=mingw-w64-x86_64.cmake
toolchain=$(awk -v start="cat >\"\$prefix/$toolchain_file\" <<'EOF'" '$0 == start {on = 1; next} on && $0 == "EOF" {exit} on' "$recipe")
[[ -n $toolchain ]] || { echo "windows-qt-source: no $toolchain_file in $recipe" >&2; exit 1; }
versions() { dpkg-query -W -f='    ${Package} ${Version}\n' "$@"; }
cat >"$top/BUILDING.txt" <<EOF
The Qt of Tovinex for Windows
=============================

Tovinex for Windows ships Qt's DLLs, from Qt $(dpkg-query -W -f='${source:Upstream-Version}' qt6-base-dev | sed 's/+.*//'), under the GNU Lesser
General Public License version 3. This archive is their corresponding source:

- $(basename "$tree")/: Debian's source package qt6-base $qt_version as dpkg-source
  unpacks it, with Debian's patches applied: debian/patches/ holds them and
  debian/patches/series their order, .pc/applied-patches those applied.
  $(basename "$top"/*.dsc) names the files it came from and their checksums.
- windows-toolchain.sh: the recipe that configured, built and installed it
  with MinGW-w64 on Debian 13 (it also builds GoogleTest, for Tovinex's tests
  only, and generates the C of llhttp, which Tovinex.exe compiles in). It
  writes the CMake toolchain file it names and fetches this same source with
  apt-get through debian-source.sh, beside it.

Qt was configured with these options, \$src being the unpacked tree, \$prefix
the folder it installs into and \$work a scratch folder:

$configure

The CMake toolchain file it names, \$prefix/$toolchain_file, is written by the
recipe just before; to run the command by hand, first write that file with
these lines (they tell CMake to build for 64-bit Windows with MinGW-w64):

$toolchain

and then built and installed with "cmake --build" and "cmake --install".
The tools were those of Debian 13, as installed when this archive was made:

$(versions cmake ninja-build g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev qt6-base-dev-tools)

To build it again, with or without changes of your own: on Debian 13,
install the packages the recipe names, write the toolchain file above, then
run the configure command above on this tree (or run the recipe, which
fetches the tree itself and writes the toolchain file), build and install. The DLLs the build installs in bin/ and in the folders of plugins/
take the place of those of the same names in Tovinex's folder and in its
folders of the same names (platforms, styles).
EOF

# Reproducible: sorted, owned by root, dated by the .dsc.
tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$(stat -c %Y "$top"/*.dsc)" \
  -C "$out" -cf - "$(basename "$top")" | xz -T0 -6 >"$out/qt-source.tar.xz.part"
mv "$out/qt-source.tar.xz.part" "$out/qt-source.tar.xz"
touch "$out/.complete"
echo "$out"
