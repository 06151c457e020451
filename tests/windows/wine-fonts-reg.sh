#!/usr/bin/env bash
# A registry file naming the TrueType fonts of a Wine prefix's Fonts folder,
# as Windows names its own: DirectWrite, Qt's font engine, finds only the
# fonts named there, where GDI finds every file of the folder.
#   wine-fonts-reg.sh FONTS-FOLDER >fonts.reg; wine regedit /S fonts.reg
set -euo pipefail
echo 'REGEDIT4'
echo
echo '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\Fonts]'
for font in "$1"/*.ttf; do
  name=$(basename "$font")
  echo "\"${name%.ttf} (TrueType)\"=\"$name\""
done
