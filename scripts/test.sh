#!/usr/bin/env bash
# Sets up, builds and runs every test; then builds everything again with
# AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer and runs
# every test under them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
scripts/test-sanitized.sh build-sanitized
