#!/usr/bin/env bash
# Sets up, builds and runs every test; then builds everything again with
# AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer and runs
# every test under them; then cross-builds the Windows program and runs its
# tests under Wine on a virtual desktop; then builds and runs every Linux test
# again in a root of the other Debian release: Debian 13 on Debian 12, Debian
# 12 elsewhere. The Windows program is built on Debian 13, whose Qt and
# llhttp sources its toolchain is made from: in that root on Debian 12. The
# sanitized build runs on Debian 12, in its root elsewhere: Debian 13's Qt
# leaves objects of its own behind at exit (its Unix services' connections),
# allocated inside libraries without frame pointers, where LeakSanitizer
# cannot tell them from a leak of ours.
set -euo pipefail
cd "$(dirname "$0")/.."
release=$(. /etc/os-release && echo "$VERSION_CODENAME")
other=bookworm
[[ $release != bookworm ]] || other=trixie
mapfile -t packages < <(scripts/packages.sh test)
scripts/install-missing.sh test "${packages[@]}"
# The other release's root is made while the rest runs, most of its making
# being a wait on the archive; the run in it takes it, or makes it again if
# this first making failed.
mkdir -p "build-$other"
root_log=build-$other/root.log
scripts/debian-root.sh "$other" test >/dev/null 2>"$root_log" &
root_job=$!
trap 'kill $root_job 2>/dev/null || true' EXIT
scripts/setup.sh build
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
if [[ $release == bookworm ]]; then
  scripts/test-sanitized.sh build-sanitized
else
  scripts/test-windows.sh build
fi
wait $root_job || echo "test: making the $other root failed once: $(tail -n 3 "$root_log")" >&2
scripts/test-in-debian-root.sh "$other"
if [[ $release == bookworm ]]; then
  scripts/test-windows.sh build-trixie
else
  scripts/in-debian-root.sh "$(scripts/debian-root.sh bookworm test)" scripts/test-sanitized.sh build-sanitized
fi
