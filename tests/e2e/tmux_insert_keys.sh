#!/usr/bin/env bash
# Through a real terminal: an arrow typed in insert mode moves and insert
# mode goes on, even when it comes in one read with the text before and after
# it, and x takes an emoji whole, so that the file stays valid UTF-8.
# Usage: tmux_insert_keys.sh path/to/qom
set -u
prog=$(readlink -f "${1:?usage: $0 path/to/qom}")
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
label=insert_keys
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

printf 'abcdef\na\xf0\x9f\x98\x80b\n' >"$work/f"
tm new-session -d -s qom -x 80 -y 25 "cd $work && HOME=$work LANG=C.UTF-8 '$prog' f; echo \$? >$work/status; sleep 60"
wait_row 1 "abcdef"
tm send-keys -t qom 'A12' Left 'x'
wait_row 1 "abcdef1x2"
tm send-keys -t qom Escape
tm send-keys -t qom 'j0lx'
wait_row 2 "ab"
tm send-keys -t qom ':wq' Enter
wait_status 0
same_bytes "$work/f" 'abcdef1x2\nab\n'
echo "insert_keys: passed"
