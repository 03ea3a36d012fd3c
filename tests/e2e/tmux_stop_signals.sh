#!/usr/bin/env bash
# SIGTSTP sent from outside stops qom as Ctrl-Z does: the terminal is given
# back (its modes, the shell's screen) before the stop, and taken again and
# redrawn when the job goes on; a shell command or a filter that runs then
# stops with the editor and goes on with it, as both do for a Ctrl-Z typed
# while the command runs.  SIGSTOP, which cannot be
# caught, leaves the terminal as it was, and the SIGCONT after it takes it
# again and redraws.  Without a job-control shell SIGTSTP stops nothing.
# Usage: tmux_stop_signals.sh path/to/qom
set -u
prog=$(readlink -f "${1:?usage: $0 path/to/qom}")
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
label=stop_signals
tries=100
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

printf 'one\ntwo\n' >"$work/f"
info='"f" [multibyte,unix] 2/8'
# A shell with job control runs qom as a job; each time the job stops it
# notes the terminal's modes, says so, sets the modes it reads a line in
# (as an interactive shell does) and waits for a line before "fg".
cat >"$work/run.sh" <<WRAPPER
set -m
cd "$work"
export HOME="$work"
echo "$marker"
stty -a >"$work/stty.before"
stty -g >"$work/stty.saved"
sh -c 'echo \$\$ >"\$0"; exec "\$1" f' "$work/pid" "$prog"
s=\$?
n=0
while [ "\$s" -gt 128 ] && [ "\$n" -lt 9 ]; do
    n=\$((n + 1))
    stty -a >"$work/stty.\$n"
    stty "\$(cat "$work/stty.saved")"
    echo "stopped \$n"
    read go
    fg >/dev/null
    s=\$?
done
echo \$s >"$work/status.tmp"
mv "$work/status.tmp" "$work/status"
exec sleep 60
WRAPPER
tm new-session -d -s qom -x 80 -y 25 "sh $work/run.sh"
wait_row 1 "one"
for _ in $(seq "$tries"); do [ -s "$work/pid" ] && break; sleep 0.1; done
pid=$(cat "$work/pid")

# Stopped with the terminal as the shell left it: modes, screen, cursor.
stopped_sane() { # stop number, what
    wait_text "stopped $1"
    [ "$(tm display -p -t qom '#{alternate_on}')" = 0 ] || fail "$2: the alternate screen is still on"
    tm capture-pane -p -t qom | grep -qF "$marker" || fail "$2: the shell's screen did not come back"
    [ "$(tm display -p -t qom '#{cursor_flag}')" = 1 ] || fail "$2: the cursor is hidden"
    cmp -s "$work/stty.before" "$work/stty.$1" ||
        fail "$2: the terminal modes differ: $(diff "$work/stty.before" "$work/stty.$1")"
}

# The processes a command started below the editor.
descendants() { # pid
    local child
    for child in $(pgrep -P "$1"); do
        echo "$child"
        descendants "$child"
    done
}

sleep_started() {
    local child
    for _ in $(seq "$tries"); do
        for child in $(descendants "$pid"); do [ "$(ps -o comm= -p "$child")" = sleep ] && return 0; done
        sleep 0.1
    done
    fail "the command did not start"
}

kill -TSTP "$pid"
stopped_sane 1 "SIGTSTP"
tm send-keys -t qom go Enter
wait_row 1 "one"
wait_row 2 "two"
wait_row 25 "$info"
tm send-keys -t qom x
wait_row 1 "ne"

# SIGSTOP cannot be caught: the shell's lines land on the editor's screen,
# which SIGCONT redraws, and keys act at once again (no line editing).
kill -STOP "$pid"
wait_text "stopped 2"
tm send-keys -t qom go Enter
wait_row 1 "ne"
wait_row 2 "two"
wait_row 3 "~"
tm send-keys -t qom x
wait_row 1 "e"

# A shell command stops with the editor and goes on with it.
tm send-keys -t qom ':!sleep 2; echo finished' Enter
sleep_started
kill -TSTP "$pid"
stopped_sane 3 "SIGTSTP during a shell command"
tm send-keys -t qom go Enter
wait_text "finished"
wait_text "[Hit return to continue]"
tm send-keys -t qom Enter
wait_row 1 "e"

# So does a filter, whose output then replaces the line.
tm send-keys -t qom '!!sleep 2; echo filtered' Enter
sleep_started
kill -TSTP "$pid"
stopped_sane 4 "SIGTSTP during a filter"
tm send-keys -t qom go Enter
wait_row 1 "filtered"
wait_row 2 "two"

# Ctrl-Z typed while a command has the terminal stops the command, and the
# editor with it, as one job.
tm send-keys -t qom ':!sleep 2; echo typed' Enter
sleep_started
tm send-keys -t qom C-z
stopped_sane 5 "Ctrl-Z during a shell command"
tm send-keys -t qom go Enter
wait_text "typed"
wait_text "[Hit return to continue]"
tm send-keys -t qom Enter
wait_row 1 "filtered"
tm send-keys -t qom 'j!!sleep 2; echo typed' Enter
sleep_started
tm send-keys -t qom C-z
stopped_sane 6 "Ctrl-Z during a filter"
tm send-keys -t qom go Enter
wait_row 2 "typed"
wait_row 1 "filtered"
# A filter that goes on after a stop is still stopped by Ctrl-C.
tm send-keys -t qom '!!sleep 30; echo never' Enter
sleep_started
tm send-keys -t qom C-z
stopped_sane 7 "Ctrl-Z during a long filter"
tm send-keys -t qom go Enter
wait_row 1 "filtered"
tm send-keys -t qom C-c
wait_row 25 'Failed to execute "sleep 30; echo never"'
wait_row 2 "typed"
tm send-keys -t qom ':q!' Enter
wait_status 0

# With no shell to come back to, SIGTSTP stops nothing.
rm -f "$work/status" "$work/pid"
tm kill-session -t qom
tm new-session -d -s qom -x 80 -y 25 "cd $work && sh -c 'echo \$\$ >$work/pid; exec \"\$0\" f' '$prog'; echo \$? >$work/status; sleep 60"
wait_row 1 "one"
for _ in $(seq "$tries"); do [ -s "$work/pid" ] && break; sleep 0.1; done
kill -TSTP "$(cat "$work/pid")"
sleep 0.3
tm send-keys -t qom x
wait_row 1 "ne"
wait_row 25 "$info"
tm send-keys -t qom ':q!' Enter
wait_status 0
echo "stop_signals: passed"
