#!/usr/bin/env bash
# Installs the Debian packages a build needs when they are missing.
#   scripts/deps.sh run      to build and start qom
#   scripts/deps.sh bench    to build and run the benchmarks
#   scripts/deps.sh fuzz     to build and run the fuzz targets
#   scripts/deps.sh windows  to cross-build the Windows programs
#   scripts/deps.sh wine     to cross-build them and run them under Wine
#   scripts/deps.sh package  to build the Debian package
#   scripts/deps.sh test     to build and run every test, the Windows ones included
# With --check first (scripts/deps.sh --check run) nothing is installed: the
# missing packages are named and the status is 1.  The builds (make build,
# make bench, the build scripts) only check; run.sh, test.sh and this
# script install.
set -euo pipefail

check_only=
if [ "${1:-}" = --check ]; then
    check_only=yes
    shift
fi

tools=(cmake ninja-build)
run_packages=(g++ make libncurses-dev)
bench_packages=(python3)
fuzz_packages=(clang)
mingw_packages=(g++-mingw-w64-i686 g++-mingw-w64-x86-64)
# The Wine end-to-end tests drive the console through tmux.
wine_packages=(wine wine64 wine32:i386 tmux)
# dpkg-shlibdeps computes the package's dependencies.
package_packages=(dpkg-dev)
# The manual page is linted with mandoc and read with man.
test_packages=(libgtest-dev tmux python3 clang-format mandoc man-db)

case "${1:-run}" in
run) wanted=("${tools[@]}" "${run_packages[@]}") ;;
bench) wanted=("${tools[@]}" "${run_packages[@]}" "${bench_packages[@]}") ;;
fuzz) wanted=("${tools[@]}" "${run_packages[@]}" "${fuzz_packages[@]}") ;;
windows) wanted=("${tools[@]}" "${mingw_packages[@]}") ;;
wine) wanted=("${tools[@]}" "${mingw_packages[@]}" "${wine_packages[@]}") ;;
package) wanted=("${tools[@]}" "${run_packages[@]}" "${package_packages[@]}") ;;
test)
    wanted=("${tools[@]}" "${run_packages[@]}" "${test_packages[@]}" "${bench_packages[@]}" "${fuzz_packages[@]}"
        "${mingw_packages[@]}" "${wine_packages[@]}" "${package_packages[@]}")
    ;;
*)
    echo "usage: scripts/deps.sh [--check] run|bench|fuzz|windows|wine|package|test" >&2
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

if [ -n "$check_only" ] || [ "$(id -u)" -ne 0 ]; then
    echo "qom needs these packages: ${missing[*]}" >&2
    echo "install them as root (scripts/deps.sh ${1:-run}, or apt-get install ${missing[*]}) and run this again" >&2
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
