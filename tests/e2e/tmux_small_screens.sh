#!/usr/bin/env bash
# Terminals of one or two rows and a few columns: the editor draws on the
# rows there are, the command line runs what is typed on it, and :q! leaves
# with status 0.
# Usage: tmux_small_screens.sh path/to/qom
set -u
prog=$(readlink -f "${1:?usage: $0 path/to/qom}")
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
label=small_screens
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

printf 'one\ntwo\n' >"$work/f"
# The pane gets every row of the window, with no status line of tmux's.
tm new-session -d -s holder "sleep 600"
tm set -g status off
small_pane() { # columns, rows
    rm -f "$work/status"
    tm kill-session -t qom 2>/dev/null
    tm new-session -d -s qom -x "$1" -y "$2" -c "$work" \
        "HOME=$work '$prog' f; echo \$? >'$work/status.tmp'; mv '$work/status.tmp' '$work/status'; sleep 600"
    [ "$(tm display -p -t qom '#{pane_width}x#{pane_height}')" = "$1x$2" ] || fail "the pane is not $1x$2"
}

# One row: the status row, the file information cut to fit.
small_pane 24 1
wait_row 1 '"f" [multibyte,unix] 2/'
tm send-keys -t qom 'x:q!'
wait_row 1 ':q!'
tm send-keys -t qom Enter
wait_status 0

# Two rows: a text row and the status row, in two, five and 24 columns.
for columns in 2 5 24; do
    small_pane "$columns" 2
    wait_row 1 "$(printf '%.*s' "$columns" one)"
    tm send-keys -t qom 'x:q!' Enter
    wait_status 0
done

small_pane 3 1
tm send-keys -t qom ':q!' Enter
wait_status 0
echo "small_screens: passed"
