#!/usr/bin/env bash
# The terminal's own special keys, as tmux sends them with its default TERM:
# the arrows, Home, End, Page Up and Down, Insert and Delete act while
# "extendedkey" is on and only sound the alert while it is off, and Escape
# leaves insert mode even when more keys follow at once.
# Usage: tmux_keys.sh path/to/qom
set -u
prog=$(readlink -f "${1:?usage: $0 path/to/qom}")
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
label=keys
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

for i in $(seq 1 60); do echo "line $i"; done >"$work/f"
start() { # settings for -s
    rm -f "$work/status"
    tm kill-session -t qom 2>/dev/null
    tm new-session -d -s qom -x 80 -y 25 "cd $work && HOME=$work '$prog' $* f; echo \$? >$work/status; sleep 60"
    wait_row 2 "line 2"
}
cursor() { tm display -p -t qom '#{cursor_y},#{cursor_x}'; }
wait_cursor() {
    for _ in $(seq "$tries"); do
        [ "$(cursor)" = "$1" ] && return 0
        sleep 0.1
    done
    fail "cursor at $(cursor), expected $1"
}

start
tm send-keys -t qom Down Down Right Right
wait_cursor "2,2"
tm send-keys -t qom Up Left
wait_cursor "1,1"
tm send-keys -t qom End
wait_row 13 "line 60"
wait_cursor "12,0"
tm send-keys -t qom Home
wait_cursor "0,0"
tm send-keys -t qom PageDown
wait_row 1 "line 23"
tm send-keys -t qom PageUp
wait_row 1 "line 1"
wait_cursor "23,0"
tm send-keys -t qom Home
wait_cursor "0,0"
# Delete takes the character under the cursor; Insert types before it;
# Escape ends insert mode at once, though x follows it in the same read.
tm send-keys -t qom Delete
wait_row 1 "ine 1"
tm send-keys -t qom IC 'XY' Escape 'x'
wait_row 1 "Xine 1"
tm send-keys -t qom ':wq' Enter
wait_status 0
[ "$(sed -n 1p "$work/f")" = "Xine 1" ] || fail "the file's first line is $(sed -n 1p "$work/f")"

start -s noextendedkey
tm send-keys -t qom Down Down End PageDown
sleep 0.3
wait_cursor "0,0"
wait_row 1 "Xine 1"
tm send-keys -t qom ':q' Enter
wait_status 0
echo "keys: passed"
