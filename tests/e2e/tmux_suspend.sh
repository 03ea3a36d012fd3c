#!/usr/bin/env bash
# Ctrl-Z stops qom as it stops any program run from a shell with job
# control: the shell's screen comes back, and fg brings the editor back as
# it was.  Without a job-control shell to return to, Ctrl-Z only hands the
# terminal over and takes it back, so the editor never hangs.
# Usage: tmux_suspend.sh path/to/qom
set -u
prog=$(readlink -f "${1:?usage: $0 path/to/qom}")
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
label=suspend
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

printf 'first line\n' >"$work/f"
screen_has() { # text: waits until some row reads it
    for _ in $(seq "$tries"); do
        tm capture-pane -p -t qom | grep -qxF "$1" && return 0
        sleep 0.1
    done
    fail "no row reads [$1]"
}

tm new-session -d -s qom -x 80 -y 25 "cd $work && env HOME=$work PS1='prompt\$ ' bash --norc --noprofile -i"
screen_has 'prompt$'
tm send-keys -t qom "'$prog' f" Enter
wait_row 1 "first line"
tm send-keys -t qom C-z
screen_has "[1]+  Stopped                 '$prog' f"
tm send-keys -t qom fg Enter
wait_row 1 "first line"
wait_row 25 '"f" [multibyte,unix] 1/11'
tm send-keys -t qom ':q' Enter
screen_has 'prompt$'
tm send-keys -t qom 'echo status=$?' Enter
screen_has "status=0"

tm kill-session -t qom
tm new-session -d -s qom -x 80 -y 25 "cd $work && HOME=$work '$prog' f; echo \$? >$work/status; sleep 60"
wait_row 1 "first line"
tm send-keys -t qom C-z
sleep 0.3
wait_row 1 "first line"
tm send-keys -t qom ':q' Enter
wait_status 0
echo "suspend: passed"
