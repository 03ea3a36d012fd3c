#!/usr/bin/env bash
# Editing real files in a real terminal: a file from the command line, text
# read into it, a shell escape with the terminal handed over and taken back,
# a write to a new name, a refused quit, and "wq".
# Usage: tmux_edit.sh path/to/qom
set -u
prog=$(readlink -f "${1:?usage: $0 path/to/qom}")
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
label=edit
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

printf 'one\r\ntwo\r\n' >"$work/f"
printf 'gee\r\n' >"$work/g"
tm new-session -d -s qom -x 60 -y 12 "cd $work && HOME=$work SHELL=/bin/sh '$prog' f; echo \$? >$work/status; sleep 60"
wait_row 12 '"f" [multibyte,dos] 2/10'
wait_row 1 "one"
wait_row 2 "two"

tm send-keys -t qom ':r g' Enter
wait_row 2 "gee"
wait_row 3 "two"

# The shell's output shows on the terminal's own screen; Enter brings the
# editor's screen back as it was.
tm send-keys -t qom ':!echo from the shell; echo done >shell.out' Enter
wait_row 1 "from the shell"
tm send-keys -t qom Enter
wait_row 1 "one"
wait_row 2 "gee"
same_bytes "$work/shell.out" 'done\n'

tm send-keys -t qom ':w copy' Enter
wait_row 12 '"copy" [multibyte,dos] 3/15'
same_bytes "$work/copy" 'one\r\ngee\r\ntwo\r\n'
same_bytes "$work/f" 'one\r\ntwo\r\n'

tm send-keys -t qom ':r g' Enter
wait_row 3 "gee"
tm send-keys -t qom ':q' Enter
wait_row 12 "Some buffers not written (use ! to override)"
[ -f "$work/status" ] && fail "qom left with unwritten changes"

tm send-keys -t qom ':wq' Enter
wait_status 0
same_bytes "$work/f" 'one\r\ngee\r\ngee\r\ntwo\r\n'

# A new file named on the command line, written with :w and left with :q:
# its lines end as this system's do, whatever the file read into it used.
rm -f "$work/status"
tm kill-session -t qom
tm new-session -d -s qom -x 60 -y 12 "cd $work && HOME=$work '$prog' fresh; echo \$? >$work/status; sleep 60"
wait_row 12 '"fresh" [New file] [multibyte,unix]'
tm send-keys -t qom ':r g' Enter
wait_row 2 "gee"
tm send-keys -t qom ':w' Enter
wait_row 12 '"fresh" [multibyte,unix] 2/5'
tm send-keys -t qom ':q' Enter
wait_status 0
same_bytes "$work/fresh" '\ngee\n'
echo "edit: passed"
