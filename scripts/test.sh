#!/usr/bin/env bash
# Sets up, builds and runs every test; then builds everything again with
# AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer and runs
# every test under them; then cross-builds the Windows program, aimed at the
# Linux build's sample site, and runs its tests under Wine on a virtual
# desktop; then builds and runs every Linux test again in a Debian 13 root.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t packages < <(scripts/packages.sh test)
scripts/install-missing.sh test "${packages[@]}"
# The Debian 13 root is made while the rest runs, most of its making being a
# wait on the archive; the run in it at the end takes it, or makes it again
# if this first making failed.
mkdir -p build-debian13
root_log=build-debian13/root.log
scripts/debian-root.sh trixie test >/dev/null 2>"$root_log" &
root_job=$!
trap 'kill $root_job 2>/dev/null || true' EXIT
scripts/setup.sh build
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
scripts/test-sanitized.sh build-sanitized
scripts/build-windows.sh build-windows -DTOVINEX_SITE_HOST=127.0.0.1 -DTOVINEX_SITE_PORT=18471 \
  -DTOVINEX_SAMPLE_SITE="$PWD/build/tools/kvotarium-sample-site"
# Under this load Wine has, once in many runs, failed in a way no rerun
# repeated (the program's second end-of-session question never came), so a
# Windows test that fails runs once more: a steady fault of the program still
# fails, and the failed run's output stays in the log.
scripts/with-desktop.sh ctest --test-dir build-windows --output-on-failure --parallel "$(nproc)" --timeout 600 \
  --repeat until-pass:2
wait $root_job || echo "test: making the Debian 13 root failed once: $(tail -n 3 "$root_log")" >&2
scripts/test-debian13.sh build-debian13
