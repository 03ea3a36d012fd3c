#!/usr/bin/env bash
# Installs the Debian packages a build needs when they are missing.
#   scripts/deps.sh run      to build and start qom
#   scripts/deps.sh bench    to build and run the benchmarks
#   scripts/deps.sh fuzz     to build and run the fuzz targets
#   scripts/deps.sh windows  to cross-build the Windows programs
#   scripts/deps.sh wine     to cross-build them and run them under Wine
#   scripts/deps.sh test     to build and run every test, the Windows ones included
set -euo pipefail

tools=(cmake ninja-build)
run_packages=(g++ make libncurses-dev)
bench_packages=(python3)
fuzz_packages=(clang)
mingw_packages=(g++-mingw-w64-i686 g++-mingw-w64-x86-64)
# The Wine end-to-end tests drive the console through tmux.
wine_packages=(wine wine64 wine32:i386 tmux)
test_packages=(libgtest-dev tmux python3 clang-format)

case "${1:-run}" in
run) wanted=("${tools[@]}" "${run_packages[@]}") ;;
bench) wanted=("${tools[@]}" "${run_packages[@]}" "${bench_packages[@]}") ;;
fuzz) wanted=("${tools[@]}" "${run_packages[@]}" "${fuzz_packages[@]}") ;;
windows) wanted=("${tools[@]}" "${mingw_packages[@]}") ;;
wine) wanted=("${tools[@]}" "${mingw_packages[@]}" "${wine_packages[@]}") ;;
test)
    wanted=("${tools[@]}" "${run_packages[@]}" "${test_packages[@]}" "${bench_packages[@]}" "${fuzz_packages[@]}"
        "${mingw_packages[@]}" "${wine_packages[@]}")
    ;;
*)
    echo "usage: scripts/deps.sh run|bench|fuzz|windows|wine|test" >&2
    exit 2
    ;;
esac

missing=()
declare -A asked
for p in "${wanted[@]}"; do
    [ -n "${asked[$p]:-}" ] && continue
    asked[$p]=1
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
# Another install may hold the package lock (a second build started at
# once): wait for it instead of failing.
apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}" >/dev/null
