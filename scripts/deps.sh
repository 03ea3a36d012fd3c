#!/usr/bin/env bash
# Installs the Debian packages a build needs when they are missing.
#   scripts/deps.sh run      to build and start qom
#   scripts/deps.sh test     to build and run every test, the Windows ones included
set -euo pipefail

run_packages=(cmake ninja-build g++ make libncurses-dev)
test_packages=(libgtest-dev tmux python3 clang g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine64 wine32:i386)

wanted=("${run_packages[@]}")
if [ "${1:-run}" = test ]; then wanted+=("${test_packages[@]}"); fi

missing=()
for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then missing+=("$p"); fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "qom needs these packages: ${missing[*]}" >&2
    echo "install them as root (apt-get install ${missing[*]}) and run this again" >&2
    exit 1
fi
for p in "${missing[@]}"; do
    if [[ $p == *:i386 ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        dpkg --add-architecture i386
    fi
done
echo "installing: ${missing[*]}"
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
