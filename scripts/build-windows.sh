#!/usr/bin/env bash
# Cross-builds the Windows programs with MinGW-w64:
#   build-win32-i686/qom.exe (32-bit) and build-win32-x64/qom.exe (64-bit).
# Options given are passed to cmake: scripts/build-windows.sh -DQOM_WERROR=ON
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --check windows

options=("$@")

build() { # build-dir, toolchain file
    cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQOM_TESTS=OFF -DCMAKE_TOOLCHAIN_FILE="cmake/$2" "${options[@]}" >/dev/null
    cmake --build "$1" -j "$(nproc)"
}

build build-win32-i686 mingw-w64-i686.cmake
build build-win32-x64 mingw-w64-x86_64.cmake
