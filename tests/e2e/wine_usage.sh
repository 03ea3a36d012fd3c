#!/usr/bin/env bash
# The Windows program under Wine: every faulty command line prints the usage
# text and ends with status 1; --help prints it with the options that only
# ask, and --version the banner, with status 0.  The program needs a real console (it opens the
# console and its probe buffer before reading the command line), so each run
# happens in a detached tmux pane of 80x25 where Wine gives it one.
#
# Each argument set runs twice: with the standard output on the console (the
# text is read back from the pane, where tabs have become blanks) and with the
# standard output redirected to a file (the text must arrive byte for byte and
# nothing may reach the standard error).
#
#   tests/e2e/wine_usage.sh path/to/qom.exe
set -euo pipefail

exe=$(realpath "${1:?usage: $0 path/to/qom.exe}")
[ -f "$exe" ] || { echo "no such program: $exe" >&2; exit 2; }
for tool in wine wineboot wineserver tmux expand; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed" >&2; exit 77; }
done

label=FAIL
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

seconds() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

started=$(seconds)
wine_boot
booted=$(seconds)

expected=$work/expected.txt
printf '%s\n' "$usage_text" >"$expected"
expand "$expected" >"$work/expected-screen.txt"

mkdir -p "$work/cwd"
# Keeps the tmux server up between the runs.
tm new-session -d -s idle -x 80 -y 25 "sleep 600"

failures=0
run=0

# Runs qom with the given shell redirection and arguments in a fresh pane;
# leaves the pane's text in $work/pane.txt and the status in $work/status.
run_in_console() { # redirection, arguments...
    local redirect=$1
    shift
    run=$((run + 1))
    local session=run$run quoted
    quoted=$(printf ' %q' "$@")
    rm -f "$work/status"
    tm new-session -d -s "$session" -x 80 -y 25 -c "$work/cwd" \
        "env TERM=xterm wine $(printf %q "$exe")$quoted $redirect; echo \$? >'$work/status.tmp'; mv '$work/status.tmp' '$work/status'; sleep 600"
    local waited=0
    while [ ! -f "$work/status" ] && [ $waited -lt 600 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    # The pane as the user sees it, without trailing blanks and blank rows.
    tm capture-pane -p -t "$session" | awk '
        { sub(/[ \t]+$/, ""); row[NR] = $0 }
        END {
            first = 1; while (first <= NR && row[first] == "") first++
            last = NR; while (last >= first && row[last] == "") last--
            for (i = first; i <= last; i++) print row[i]
        }' >"$work/pane.txt"
    tm kill-session -t "$session"
    [ -f "$work/status" ] || echo timeout >"$work/status"
}

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

check_status() { # label, expected status
    local status
    status=$(cat "$work/status")
    [ "$status" = "$2" ] || fail "$1: exit status $status, expected $2"
}

check_runs() { # arguments, expected text file, expected status
    local args=$1 text=$2 want=$3
    read -r -a argv <<<"$args"
    expand "$text" >"$work/text-screen.txt"

    run_in_console "" "${argv[@]}"
    check_status "qom $args (console)" "$want"
    if ! diff -u "$work/text-screen.txt" "$work/pane.txt" >"$work/diff.txt"; then
        fail "qom $args (console): screen differs"
        cat "$work/diff.txt"
    fi

    rm -f "$work/cwd/out.txt" "$work/cwd/err.txt"
    run_in_console ">out.txt 2>err.txt" "${argv[@]}"
    check_status "qom $args (redirected)" "$want"
    if ! cmp -s "$text" "$work/cwd/out.txt"; then
        fail "qom $args (redirected): standard output differs"
        diff -u "$text" "$work/cwd/out.txt" | cat -A || true
    fi
    if [ -s "$work/cwd/err.txt" ]; then
        fail "qom $args (redirected): standard error is not empty"
        cat -A "$work/cwd/err.txt"
    fi
}

cases=("+12" "-t" "-t main f" "-x" "+12 f g")
for args in "${cases[@]}"; do
    check_runs "$args" "$expected" 1
done

version=$(sed -n 's/^project(qom VERSION \([0-9.]*\) .*/\1/p' "$(dirname "${BASH_SOURCE[0]}")/../../CMakeLists.txt")
printf 'qom(vi for Win32) %s (based on Dax 2.15)\n' "$version" >"$work/version.txt"
{
    printf '%s\n' "$usage_text"
    printf '\t\t --          the arguments after it are file names\n\t\t --help      this text\n\t\t --version   the version\n'
} >"$work/help.txt"
check_runs "--help" "$work/help.txt" 0
check_runs "-s ai --version" "$work/version.txt" 0

finished=$(seconds)
echo "wine_usage $exe: $run runs, $failures failures; wineboot $(elapsed "$started" "$booted") s," \
    "runs $(elapsed "$booted" "$finished") s"
[ "$failures" -eq 0 ]
