#!/usr/bin/env bash
# Checks the formatting and the manual page, then builds and runs every
# test: the normal build, make install and the Debian package, the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, a short run
# of each fuzz target, and the Windows programs under Wine.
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

echo "== formatting"
# Every tracked C++ file as .clang-format has it; the files off it are named.
mapfile -d '' sources < <(git ls-files -z '*.cpp' '*.h')
[ ${#sources[@]} -ne 0 ] || { echo "no tracked C++ files to check: not a git checkout?" >&2; exit 1; }
off=()
for f in "${sources[@]}"; do
    clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || off+=("$f")
done
if [ ${#off[@]} -ne 0 ]; then
    echo "not formatted (clang-format -i them):" >&2
    printf '  %s\n' "${off[@]}" >&2
    exit 1
fi
echo "== manual page"
# mandoc's lint and groff's warnings find nothing in it, and man reads it.
lint=$(
    mandoc -Tlint docs/qom.1 2>&1 || echo "mandoc -Tlint failed"
    groff -man -ww -z docs/qom.1 2>&1 || echo "groff failed"
    MANWIDTH=80 man -l docs/qom.1 2>&1 >/dev/null || echo "man -l failed"
)
if [ -n "$lint" ]; then
    echo "docs/qom.1:" >&2
    echo "$lint" >&2
    exit 1
fi
echo "== tests"
run_suite build
echo "== make install and the Debian package"
CMAKE_BUILD_PARALLEL_LEVEL=$jobs tests/e2e/install_make.sh
CMAKE_BUILD_PARALLEL_LEVEL=$jobs tests/e2e/install_deb.sh
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_suite build-asan -DQOM_SANITIZE=ON
echo "== fuzz targets, a minute each, side by side"
scripts/fuzz.sh 60
echo "== Windows programs under Wine"
scripts/test-windows.sh
