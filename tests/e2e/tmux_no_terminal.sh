#!/usr/bin/env bash
# Standard input that is not a terminal: a wrong command line prints the
# usage text, any other says why the editor cannot run; both end with
# status 1, create no file and leave the terminal alone.  First in a
# terminal whose standard input alone is redirected, then with no terminal
# at all.
# Usage: tmux_no_terminal.sh path/to/qom
set -u
prog=$(readlink -f "${1:?usage: $0 path/to/qom}")
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
label=no-terminal
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

refusal='qom: standard input is not a terminal'

failures=0
complain() {
    echo "$*"
    failures=$((failures + 1))
}

# In a terminal: what qom writes lands on the shell's screen, below the marker.
n=0
for args in 'f' '-s ai -t main' '-x' '+12'; do
    n=$((n + 1))
    case $args in
        -x | +12) expected=$(printf '%s\n%s' "$marker" "$usage_text" | expand) ;;
        *) expected=$(printf '%s\n%s' "$marker" "$refusal") ;;
    esac
    mkdir "$work/t$n"
    if ! run_from_shell $n "$args </dev/null" "$work/t$n"; then
        complain "qom $args </dev/null: did not end within 10 seconds"
        continue
    fi
    actual=$(tm capture-pane -p -t "case$n")
    [ "$actual" = "$expected" ] ||
        complain "qom $args </dev/null: the screen differs$(printf '\n')$(diff <(echo "$expected") <(echo "$actual"))"
    [ "$(tm display -p -t "case$n" '#{alternate_on}')" = 0 ] ||
        complain "qom $args </dev/null: the alternate screen is on"
    [ "$(cat "$work/status$n")" = 1 ] || complain "qom $args </dev/null: exit status $(cat "$work/status$n"), expected 1"
    [ -z "$(ls -A "$work/t$n")" ] || complain "qom $args </dev/null: left $(ls -A "$work/t$n")"
    tm kill-session -t "case$n" 2>/dev/null
done

# No controlling terminal at all, standard output and error to files; the
# input is empty, or text from a pipe.
for args in 'f' '' '-s ai f' '-x' '-t' '+12 f g'; do
    n=$((n + 1))
    case $args in
        -x | -t | '+12 f g') want_out=$usage_text want_err= ;;
        *) want_out= want_err=$refusal ;;
    esac
    for input in empty pipe; do
        dir="$work/t$n$input"
        mkdir "$dir"
        if [ $input = empty ]; then
            (cd "$dir" && HOME=$dir setsid -w "$prog" $args </dev/null >"$work/out" 2>"$work/err")
        else
            (cd "$dir" && echo 'typed text' | HOME=$dir setsid -w "$prog" $args >"$work/out" 2>"$work/err")
        fi
        status=$?
        [ "$status" = 1 ] || complain "qom $args ($input input): exit status $status, expected 1"
        [ "$(cat "$work/out")" = "$want_out" ] || complain "qom $args ($input input): standard output is [$(cat "$work/out")]"
        [ "$(cat "$work/err")" = "$want_err" ] || complain "qom $args ($input input): standard error is [$(cat "$work/err")]"
        [ -z "$(ls -A "$dir")" ] || complain "qom $args ($input input): left $(ls -A "$dir")"
    done
done
[ "$failures" = 0 ] && echo "no-terminal: all $n cases passed"
exit $((failures > 0))
