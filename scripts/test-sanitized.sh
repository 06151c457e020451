#!/usr/bin/env bash
# Builds everything with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer and runs every test under them.
#   scripts/test-sanitized.sh [build-dir]    (default: build-asan-all)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-asan-all}
scripts/setup.sh "$build" -DTOVINEX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600
