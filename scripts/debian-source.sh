#!/usr/bin/env bash
# Unpacks Debian's source package NAME at VERSION into DIR as dpkg-source
# does, with Debian's patches applied, beside the .dsc and the tarballs it
# came from. Prints the unpacked tree.
#   scripts/debian-source.sh NAME VERSION DIR
# The machine's lists carry binary entries only. Source entries are derived
# from them into a private apt configuration in DIR, leaving the machine's own
# as they are.
set -euo pipefail
name=$1 version=$2 dir=$3

apt_dir=$dir/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/sources.list.d"
: >"$apt_dir/sources.list"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  # A pattern that matches nothing stands for itself.
  [[ -f $f ]] || continue
  case $f in
    *.sources) sed -E 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources.list.d/${f##*/}" ;;
    *) sed -nE 's/^deb[[:space:]]/deb-src /p' "$f" >>"$apt_dir/sources.list" ;;
  esac
done
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o "APT::Sandbox::User=root")
{
  apt-get "${apt_opts[@]}" update -qq
  (cd "$dir" && apt-get "${apt_opts[@]}" source -qq "$name=$version")
} >&2
rm -rf "$apt_dir"
find "$dir" -mindepth 1 -maxdepth 1 -type d -name "$name-*" | head -n 1
