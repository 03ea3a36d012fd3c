#!/usr/bin/env bash
# Keys typed ahead reach qom in one read: an Escape that ends an insertion,
# followed at once by more keys, is never taken with them for the start of a
# key's sequence.  "Escape O n" stays Escape and the open command, "Escape [ ["
# Escape and the section motion, whether typed while a shell command runs or
# arriving together over a slow link.
# Usage: tmux_typeahead.sh path/to/qom
set -u
prog=$(readlink -f "${1:?usage: $0 path/to/qom}")
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
label=typeahead
tries=100
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

start() { # file
    rm -f "$work/status"
    tm kill-session -t qom 2>/dev/null
    tm new-session -d -s qom -x 80 -y 25 "cd $work && HOME=$work '$prog' $1; echo \$? >$work/status; sleep 60"
}
# The bytes of a printf format, written to the terminal in one piece.
type_at_once() {
    printf "$1" >"$work/keys"
    tm load-buffer -b keys "$work/keys"
    tm paste-buffer -r -d -b keys -t qom
}

# Typed while the shell command runs: the Enter ends its wait for return,
# the rest is read together once the editor has the terminal again.
printf 'line one\n' >"$work/a"
start a
wait_row 1 "line one"
tm send-keys -t qom ':!sleep 2' Enter
sleep 0.5
type_at_once '\rAx\033Onew\033'
wait_row 1 "new"
tm send-keys -t qom ':wq' Enter
wait_status 0
same_bytes "$work/a" 'new\nline onex\n'

# Sent together: append, Escape, back a section (the brace on the first
# line), delete a character.
printf '{ first\nsecond\n' >"$work/b"
start b
wait_row 2 "second"
tm send-keys -t qom G
type_at_once 'AY\033[[x'
wait_row 1 " first"
tm send-keys -t qom ':wq' Enter
wait_status 0
same_bytes "$work/b" ' first\nsecondY\n'
echo "typeahead: passed"
