#!/usr/bin/env bash
# Builds and runs every test: the normal build, the same under AddressSanitizer
# and UndefinedBehaviorSanitizer, a short run of each fuzz target, and the
# Windows programs under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs=$(nproc)

run_suite() { # build-dir, extra cmake options...
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOM_WERROR=ON -DQOM_REQUIRE_TESTS=ON "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

echo "== tests"
run_suite build
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_suite build-asan -DQOM_SANITIZE=ON
echo "== fuzz targets, a minute each, side by side"
scripts/fuzz.sh 60
echo "== Windows programs under Wine"
scripts/test-windows.sh
