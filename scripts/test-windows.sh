#!/usr/bin/env bash
# Builds both Windows programs and runs the Wine end-to-end tests on each.
# The 32-bit program needs wine32 beside wine64.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh wine

scripts/build-windows.sh -DQOM_WERROR=ON

status=0
for exe in build-win32-i686/qom.exe build-win32-x64/qom.exe; do
    for script in tests/e2e/wine_*.sh; do
        echo "== $script $exe"
        bash "$script" "$exe" || status=1
    done
done
exit $status
