#!/usr/bin/env bash
# Each bad command line prints the usage text on the shell's own screen,
# below what was there before qom started, and ends with status 1.
# Usage: tmux_usage.sh path/to/qom
set -u
prog=$(readlink -f "${1:?usage: $0 path/to/qom}")
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
label=usage
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

expected=$(printf '%s\n%s\n' "$marker" "$usage_text" | expand)

failures=0
n=0
for args in '+12' '-t' '-t main f' '-x' '+12 f g'; do
    n=$((n + 1))
    if ! run_from_shell $n "$args" "$work"; then
        echo "qom $args: did not end within 10 seconds"
        failures=$((failures + 1))
        continue
    fi
    actual=$(tm capture-pane -p -t "case$n")
    status=$(cat "$work/status$n")
    if [ "$actual" != "$expected" ]; then
        echo "qom $args: the screen differs from the usage text"
        diff <(echo "$expected") <(echo "$actual")
        failures=$((failures + 1))
    fi
    if [ "$(tm display -p -t "case$n" '#{alternate_on}')" != 0 ]; then
        echo "qom $args: the alternate screen is still on"
        failures=$((failures + 1))
    fi
    if [ "$status" != 1 ]; then
        echo "qom $args: exit status $status, expected 1"
        failures=$((failures + 1))
    fi
    tm kill-session -t "case$n" 2>/dev/null
done
[ "$failures" = 0 ] && echo "usage: all $n cases passed"
exit $((failures > 0))
