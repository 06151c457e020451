#!/usr/bin/env bash
# The markup decoder's instructions per byte of each adversarial body at 1 and
# 4 MiB, counted by callgrind: the same on any machine under any load, where
# the benchmark's times also tell how much of the body the caches hold.
#   tests/bench/decode-instructions.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cmake --build "$build" --target decode_once >/dev/null
printf '%-14s %12s %12s %8s\n' body '1 MiB' '4 MiB' '4 ÷ 1'
for body in amp_runs amp_chain br_runs every_entity cyrillic; do
  per_byte=()
  for mib in 1 4; do
    count=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null --toggle-collect='tovinex::DecodeMarkup*' \
      "$build/tests/bench/decode_once" "$body" "$mib" 2>&1 | awk '/Collected/ { print $4 }')
    per_byte+=("$(awk -v c="$count" -v m="$mib" 'BEGIN { printf "%.4f", c / (m * 1048576) }')")
  done
  awk -v b="$body" -v a="${per_byte[0]}" -v c="${per_byte[1]}" 'BEGIN { printf "%-14s %12s %12s %8.4f\n", b, a, c, c / a }'
done
