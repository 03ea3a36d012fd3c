#!/usr/bin/env bash
# Builds qom (installing what the build needs when it is missing) and starts
# it with the arguments given:  scripts/run.sh notes.txt
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$root/build}"
"$root/scripts/deps.sh" run
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target qom
exec "$build/qom" "$@"
