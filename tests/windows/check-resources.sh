#!/usr/bin/env bash
# What Explorer and the taskbar read from the portable Tovinex.exe: its icon at
# every size, its version and a manifest asking for common controls 6.
#   check-resources.sh EXE VERSION
set -euo pipefail
exe=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

wrestool -x --type=14 "$exe" >"$work/icon.ico"
sizes=$(icotool -l "$work/icon.ico" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | tr '\n' ' ')
[[ $sizes == "16 24 32 48 64 256 " ]] || { echo "icon sizes: $sizes"; exit 1; }

info=$(wrestool -x --raw --type=16 "$exe" | iconv -f UTF-16LE -t UTF-8 | tr -c '[:print:]' ' ' | tr -s ' ')
for field in "ProductName Tovinex" "FileVersion $version" "OriginalFilename Tovinex.exe"; do
  [[ $info == *"$field"* ]] || { echo "version resource without \"$field\": $info"; exit 1; }
done

wrestool -x --raw --type=24 "$exe" | grep -q 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' ||
  { echo "no manifest asking for common controls 6"; exit 1; }
echo "icon at $sizes; version $version; common controls 6"
