#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (build-fuzz/) and runs
# the four of them side by side.
#   scripts/fuzz.sh [seconds] [target...]    each target for that long (default 60)
# What a target finds is saved in build-fuzz/found/<target>/; replay one with
#   build-fuzz/tests/fuzz/fuzz_<target> build-fuzz/found/<target>/crash-...
# (QOM_FUZZ_TRACE=1 prints the keys and commands it typed as a scenario).
# The inputs each target has grown stay in build-fuzz/corpus/<target>/ for
# the next run; the seeds in tests/fuzz/corpus/ are only read.
# libFuzzer's own leak check (-detect_leaks) is off as LeakSanitizer is: it
# would only run an input again.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --check fuzz
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(files patterns keys ex)

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DQOM_FUZZ=ON \
    -DQOM_WERROR=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" >/dev/null

pids=()
for t in "${targets[@]}"; do
    mkdir -p "build-fuzz/corpus/$t" "build-fuzz/found/$t"
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
        "build-fuzz/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 -timeout_exitcode=70 -rss_limit_mb=2048 -max_len=4096 -detect_leaks=0 \
        -print_final_stats=1 -artifact_prefix="$PWD/build-fuzz/found/$t/" \
        "$PWD/build-fuzz/corpus/$t" "$PWD/tests/fuzz/corpus/$t" >"build-fuzz/found/$t.log" 2>&1 &
    pids+=($!)
done

# Every input must end in time.  Work without end that a key session or
# command lines may ask for (a count of four thousand million, a buffer
# doubled again and again) is stopped by the targets themselves: an input
# that has run a second finds the editor's interrupt raised and the rest
# of it untyped (tests/fuzz/session.h).  So a time-out of any target is a
# fault: a loop that no interrupt stops.
failed=0
for i in "${!targets[@]}"; do
    t=${targets[$i]}
    status=0
    wait "${pids[$i]}" || status=$?
    runs=$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/found/$t.log" | grep -o '[0-9]*$' || true)
    if [ $status -eq 0 ]; then
        echo "fuzz $t: ${runs:-?} runs, no fault"
    else
        failed=1
        echo "fuzz $t: FAULT (build-fuzz/found/$t.log)"
        grep -m1 -A12 -E 'ERROR:|runtime error|under fmt' "build-fuzz/found/$t.log" || tail -20 "build-fuzz/found/$t.log"
        ls "build-fuzz/found/$t/"
    fi
done
exit $failed
