#!/usr/bin/env bash
# Builds both Windows programs and runs the Wine end-to-end tests on each.
# The 32-bit program needs wine32 beside wine64.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --check wine

scripts/build-windows.sh -DQOM_WERROR=ON

# Windows tells a process that loads user32 or gdi32 of no log-off or
# shut-down, whose preserve would then never run: the programs may import
# the system's kernel and the C runtime alone.
only_kernel_and_runtime() { # program, objdump
    local dlls unexpected
    dlls=$("$2" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p')
    [ -n "$dlls" ] || { echo "FAIL: $1 lists no imports"; return 1; }
    unexpected=$(printf '%s\n' "$dlls" | grep -viE '^(kernel32|msvcrt|ucrtbase|api-ms-win-crt-[a-z0-9-]+)\.dll$' || true)
    [ -z "$unexpected" ] || { echo "FAIL: $1 imports" $unexpected; return 1; }
    echo "$1 imports:" $dlls
}

# The programs are shipped without symbols or debugging sections.
stripped() { # program, objdump
    local sections symbols
    sections=$("$2" -h "$1") symbols=$("$2" -t "$1")
    if [[ $sections == *.debug_* ]] || ! grep -qx 'no symbols' <<<"$symbols"; then
        echo "FAIL: $1 carries symbols"
        return 1
    fi
}

status=0
for program_objdump in build-win32-i686/qom.exe:i686-w64-mingw32-objdump build-win32-x64/qom.exe:x86_64-w64-mingw32-objdump; do
    program=${program_objdump%%:*} objdump=${program_objdump#*:}
    only_kernel_and_runtime "$program" "$objdump" || status=1
    stripped "$program" "$objdump" || status=1
done
for exe in build-win32-i686/qom.exe build-win32-x64/qom.exe; do
    for script in tests/e2e/wine_*.sh; do
        echo "== $script $exe"
        bash "$script" "$exe" || status=1
    done
done
exit $status
