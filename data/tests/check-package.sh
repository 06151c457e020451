#!/usr/bin/env bash
# Builds the Debian package of a built tree in a scratch folder and checks
# what a fresh machine gets from it: the files under /usr, a Depends field
# that covers every library and plugin the program loads, an install that apt
# can resolve on a machine with nothing installed, and a real one into a
# clean root of this release, from which the program draws.
#   check-package.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1 id=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "check-package: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/out/tovinex_*.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || fail "no single tovinex_*.deb was made"
deb=${debs[0]}

[[ $(dpkg-deb -f "$deb" Package) == tovinex ]] || fail "the package is not named tovinex"
listing=$(dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./||')
expected=(
  usr/bin/Tovinex
  "usr/share/applications/$id.desktop"
  "usr/share/metainfo/$id.metainfo.xml"
  "usr/share/icons/hicolor/scalable/apps/$id.svg"
)
for size in 16 32 48 64 128; do expected+=("usr/share/icons/hicolor/${size}x$size/apps/$id.png"); done
expected+=(usr/share/doc/tovinex/copyright usr/share/doc/tovinex/changelog.Debian.gz usr/share/lintian/overrides/tovinex)
for file in "${expected[@]}"; do grep -qx "$file" <<<"$listing" || fail "$file is missing from the package"; done

# Depends, reduced to package names.
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/(.*)//; s/|.*//; s/[[:space:]]//g' | sed '/^$/d')
# Qt's SVG icon engine and image plugins are loaded at run time and named by
# no link; without them the tray faces and the window icon are blank.
for plugin in iconengines/libqsvgicon.so imageformats/libqsvg.so; do
  owner=$(dpkg -S "*/qt6/plugins/$plugin" | head -n1 | cut -d: -f1)
  grep -qx "$owner" <<<"$depends" || fail "Depends lacks $owner, which holds Qt's $plugin"
done

# Every library the unpacked program resolves comes from a package it depends on.
dpkg-deb -x "$deb" "$work/root"
binary=$work/root/usr/bin/Tovinex
ldd "$binary" >"$work/ldd" || fail "ldd cannot read the packaged program"
! grep -q "not found" "$work/ldd" || fail "libraries not found: $(grep 'not found' "$work/ldd")"
# usrmerge: dpkg may record a library under /lib while ldd finds it in /usr/lib.
owner_of() {
  local path
  for path in "$1" "$(readlink -f "$1")" "${1#/usr}" "$(readlink -f "$1" | sed 's|^/usr||')"; do
    dpkg -S "$path" 2>/dev/null | head -n1 | cut -d: -f1 && return
  done
  return 1
}
for needed in $(objdump -p "$binary" | awk '$1 == "NEEDED" { print $2 }'); do
  path=$(awk -v lib="$needed" '$1 == lib && $2 == "=>" { print $3 }' "$work/ldd")
  [[ -n $path ]] || fail "$needed is not resolved"
  owner=$(owner_of "$path") || fail "$needed ($path) belongs to no package"
  grep -qx "$owner" <<<"$depends" || fail "$needed comes from $owner, which Depends does not name"
done
! readelf -S "$binary" | grep -q '\.symtab' || fail "the packaged program is not stripped"

# The copyright file as Debian's own parser of the format reads it, strictly:
# Tovinex's licence over the whole, llhttp's over what the program has
# compiled in, and the text of every licence that a paragraph names. The
# parser is python3-debian's, a module of Debian's own Python.
/usr/bin/python3 - "$work/root/usr/share/doc/tovinex/copyright" <<'EOF' || fail "the copyright file is not as Debian's format asks"
import sys
from debian.copyright import Copyright

with open(sys.argv[1], encoding="utf-8") as source:
    copyright = Copyright(source, strict=True)
whole = copyright.find_files_paragraph("src/Tovinex.cpp")
llhttp = copyright.find_files_paragraph("llhttp/src/native/api.c")
problems = []
if whole.license.synopsis != "GPL-3+":
    problems.append("Tovinex's own files are under %r" % whole.license.synopsis)
if whole is llhttp or "Fedor Indutny" not in llhttp.copyright or llhttp.license.synopsis != "Expat":
    problems.append("no paragraph gives llhttp's copyright and its licence Expat")
texts = {paragraph.license.synopsis: paragraph.license.text for paragraph in copyright.all_license_paragraphs()}
for paragraph in copyright.all_files_paragraphs():
    if not paragraph.license.text and not texts.get(paragraph.license.synopsis):
        problems.append("no text of the licence %s" % paragraph.license.synopsis)
for problem in problems:
    print("check-package: %s" % problem, file=sys.stderr)
sys.exit(1 if problems else 0)
EOF
# The changelog is Debian's, its latest entry the package's version.
changelog_version=$(zcat "$work/root/usr/share/doc/tovinex/changelog.Debian.gz" | dpkg-parsechangelog -l- -S Version) ||
  fail "dpkg-parsechangelog cannot read changelog.Debian.gz"
[[ $changelog_version == "$(dpkg-deb -f "$deb" Version)" ]] ||
  fail "the changelog's latest version $changelog_version is not the package's $(dpkg-deb -f "$deb" Version)"
# lintian: no error and no warning but those overridden, each override with
# its reason on the comment lines above it.
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; fail "lintian finds errors or warnings"; }
awk '/^[^#]/ && previous !~ /^#/ { bad = 1 } { previous = $0 } END { exit bad }' \
  "$work/root/usr/share/lintian/overrides/tovinex" || fail "a lintian override has no reason above it"

# apt with an empty package database: the machine has nothing installed, so
# the whole dependency closure must come from the archive.
if apt-cache show libqt6widgets6 >/dev/null 2>&1; then
  : >"$work/empty-status"
  apt-get -s -o Dir::State::status="$work/empty-status" -o Debug::NoLocking=1 install "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt cannot install the package on an empty machine"; }
  grep -q '^Inst tovinex ' "$work/apt.log" || { cat "$work/apt.log" >&2; fail "apt would not install tovinex"; }
else
  echo "check-package: apt knows no Debian archive here; the fresh-machine install was not simulated"
fi
# A real install, as a user's minimal system makes it: into a clean root of
# this release (scripts/debian-root.sh), seen through a throw-away overlay,
# with no recommended packages; the program is then run from it on a virtual
# desktop of this machine's, with no network, and must draw its faces and
# its window's icon. It needs root and the mount privileges; elsewhere it is
# left out.
project=$(cd "$(dirname "$0")/../.." && pwd)
if ((EUID == 0)) && unshare --mount --propagation private true 2>/dev/null; then
  release=$(. /etc/os-release && echo "$VERSION_CODENAME")
  root=$("$project/scripts/debian-root.sh" "$release" base) || fail "no clean $release root could be made"
  cp "$deb" "$work/tovinex.deb"
  "$project/scripts/with-desktop.sh" /usr/bin/python3 "$project/data/tests/check-drawn.py" "$project/src/shell/tray/faces" \
    "$project/scripts/in-debian-root.sh" --bind "$work" --bind /tmp/.X11-unix "$root" bash -euo pipefail -c '
      {
        apt-get update -q
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$1/tovinex.deb"
      } >"$1/install.log" 2>&1 || { cat "$1/install.log" >&2; exit 1; }
      dpkg-query -W -f="\${Status}" tovinex | grep -qx "install ok installed"
      for file in /usr/bin/Tovinex "/usr/share/applications/$2.desktop"; do [[ -e $file ]]; done
      exec unshare --net env DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent /usr/bin/Tovinex
    ' - "$work" "$id" || fail "installed into a clean $release root, the package does not draw"
  echo "check-package: installed into a clean $release root without recommends, and drawn from there"
else
  echo "check-package: not root, or no mount namespace here; the package was not installed into a clean root"
fi
echo "check-package: $(basename "$deb") holds ${#expected[@]} files; Depends: $(tr '\n' ' ' <<<"$depends")"
