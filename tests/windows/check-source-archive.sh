#!/usr/bin/env bash
# Tovinex's source archive beside the Windows packages: the committed tree of
# SOURCE, every file under PREFIX, byte for byte as git archives it.
#   check-source-archive.sh ARCHIVE SOURCE PREFIX
set -euo pipefail
archive=$1 source=$2 prefix=$3
if ! cmp -s <(xz -dc "$archive") <(git -C "$source" archive --format=tar --prefix="$prefix" HEAD); then
  echo "check-source-archive: $archive is not the tree of $(git -C "$source" rev-parse --short HEAD)" >&2
  exit 1
fi
echo "check-source-archive: $archive holds commit $(git -C "$source" rev-parse --short HEAD)," \
  "$(xz -dc "$archive" | tar -t | grep -vc '/$') files"
