#!/usr/bin/env bash
# Each bad command line prints the usage text on the shell's own screen,
# below what was there before qom started, and ends with status 1.  Asked
# for with --help, the usage text (naming the options that only ask) and,
# with --version, the version go to standard output with status 0, in a
# terminal or not.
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
version=$(sed -n 's/^project(qom VERSION \([0-9.]*\) .*/\1/p' "$(dirname "${BASH_SOURCE[0]}")/../../CMakeLists.txt")
[ -n "$version" ] || { echo "no version in CMakeLists.txt"; exit 1; }
help_text=$(printf '%s\n%b' "$usage_text" \
    '\t\t --          the arguments after it are file names\n\t\t --help      this text\n\t\t --version   the version')
for args in '--help' '-s ai --help' '--version' '-sai +3 f --version' '--version --help'; do
    n=$((n + 1))
    case $args in
        *--version*) text="qom $version for POSIX terminals" ;; # the first one asked wins
        *) text=$help_text ;;
    esac
    expected=$(printf '%s\n%s\n' "$marker" "$text" | expand)
    if ! run_from_shell $n "$args" "$work"; then
        echo "qom $args: did not end within 10 seconds"
        failures=$((failures + 1))
        continue
    fi
    actual=$(tm capture-pane -p -t "case$n")
    if [ "$actual" != "$expected" ]; then
        echo "qom $args: the screen differs"
        diff <(echo "$expected") <(echo "$actual")
        failures=$((failures + 1))
    fi
    [ "$(cat "$work/status$n")" = 0 ] || {
        echo "qom $args: exit status $(cat "$work/status$n"), expected 0"
        failures=$((failures + 1))
    }
    tm kill-session -t "case$n" 2>/dev/null
    # With no terminal at all, as in a script: the same text, on standard output alone.
    (cd "$work" && setsid -w "$prog" $args </dev/null >"$work/out" 2>"$work/err")
    status=$?
    if [ "$status" != 0 ] || [ "$(cat "$work/out")" != "$text" ] || [ -s "$work/err" ]; then
        echo "qom $args without a terminal: status $status, output [$(cat "$work/out")], errors [$(cat "$work/err")]"
        failures=$((failures + 1))
    fi
done
[ "$failures" = 0 ] && echo "usage: all $n cases passed"
exit $((failures > 0))
