#!/usr/bin/env bash
# Signals on a running qom with a modified buffer.  SIGINT interrupts and
# never ends it.  SIGQUIT and a fatal signal (SIGSEGV, SIGABRT) end it as the
# signal does, after giving the terminal back (the shell's screen and modes)
# and leaving the preserve file.  SIGTERM, SIGUSR1, SIGUSR2 and SIGALRM end
# it in the same way with status 0, and SIGHUP or SIGTERM during a shell
# command or a filter, or the terminal closed then, end it at once, not when
# the command is done, and the command with it.  Ctrl-C typed while a shell
# command runs stops the command, not the editor, and one at the prompt
# after it does nothing.
# Usage: tmux_signals.sh path/to/qom
set -u
prog=$(readlink -f "${1:?usage: $0 path/to/qom}")
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
label=signals
tries=100
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

marker="shell screen before qom"
start() {
    rm -rf "$work/home" "$work/edit" "$work/status" "$work/pid"
    mkdir "$work/home" "$work/edit"
    printf 'one\ntwo\n' >"$work/edit/notes.txt"
    # As from an interactive shell: qom runs as a job of its own, which alone
    # gets what is typed at the terminal, Ctrl-C included.
    cat >"$work/run.sh" <<WRAPPER
set -m
cd "$work/edit"
export HOME="$work/home"
echo "$marker"
stty -a >"$work/stty.before"
sh -c 'echo \$\$ >"\$0"; exec "\$1" notes.txt' "$work/pid" "$prog"
echo \$? >"$work/status.tmp"
stty -a >"$work/stty.after"
mv "$work/status.tmp" "$work/status"
exec sleep 60
WRAPPER
    tm kill-session -t qom 2>/dev/null
    tm new-session -d -s qom -x 80 -y 25 "sh $work/run.sh"
    wait_row 1 "one"
    for _ in $(seq "$tries"); do [ -s "$work/pid" ] && break; sleep 0.1; done
    tm send-keys -t qom -l 'Anew'
    tm send-keys -t qom Escape
    wait_row 1 "onenew"
}

# Ended by the signal, with the terminal and the text kept.
ended_by() { # signal, exit status the shell reports
    kill "-$1" "$(cat "$work/pid")"
    left_whole "$1" "$2"
}

left_whole() { # signal, exit status the shell reports
    wait_status "$2"
    [ "$(tm display -p -t qom '#{alternate_on}')" = 0 ] || fail "SIG$1: the alternate screen is still on"
    tm capture-pane -p -t qom | grep -qF "$marker" || fail "SIG$1: the shell's screen did not come back"
    cmp -s "$work/stty.before" "$work/stty.after" ||
        fail "SIG$1: the terminal modes differ from before: $(diff "$work/stty.before" "$work/stty.after")"
    copy="$work/home/notes.txt.\$\$\$"
    [ -f "$copy" ] || fail "SIG$1: no preserve file: $(ls -A "$work/home")"
    expected=$(printf 'onenew\r\ntwo\r\n' | iconv -f UTF-8 -t UTF-16LE | od -An -tx1 | tr -s ' \n' ' ')
    got=$(tail -c +3 "$copy" | od -An -tx1 | tr -s ' \n' ' ')
    [ "$got" = "$expected" ] || fail "SIG$1: preserve file holds [$got], expected [$expected]"
    [ "$(cat "$work/edit/notes.txt")" = "$(printf 'one\ntwo')" ] || fail "SIG$1: the edited file was changed"
}

start
kill -INT "$(cat "$work/pid")"
wait_row 25 "Interrupted"
tm send-keys -t qom -l 'x'
wait_row 1 "onene"
[ ! -f "$work/status" ] || fail "SIGINT ended qom"

# The processes a shell command started below the editor, to be ended by
# the test once the editor has left them.
descendants() { # pid
    local child
    for child in $(pgrep -P "$1"); do
        echo "$child"
        descendants "$child"
    done
}

# Waits until the command started by the keys runs its sleep; its
# processes are left in $children.
command_started() { # what, keys that start a long command
    tm send-keys -t qom "$2" Enter
    local pid started= child
    pid=$(cat "$work/pid")
    for _ in $(seq "$tries"); do
        children=$(descendants "$pid")
        for child in $children; do [ "$(ps -o comm= -p "$child")" = sleep ] && started=yes; done
        [ -n "$started" ] && break
        sleep 0.1
    done
    [ -n "$started" ] || fail "$1: the command did not start"
}

# No process of the command outlives the editor, which ends them once the
# preserve file is written.
children_gone() { # what
    local child state
    for child in $children; do
        for _ in $(seq "$tries"); do
            state=$(ps -o stat= -p "$child")
            case $state in '' | Z*) break ;; esac
            sleep 0.1
        done
        case $state in
        '' | Z*) ;;
        *)
            local what
            what=$(ps -o comm= -p "$child")
            kill -KILL $children 2>/dev/null
            fail "$1: $child ($what) outlived qom"
            ;;
        esac
    done
}

no_temporaries() { # what
    leftover=$(ls -A "$work/home" | grep -v '^notes\.txt\.\$\$\$$')
    [ -z "$leftover" ] || fail "$1: left in the home folder: $leftover"
}

# A close signal while a shell command or a filter runs ends the editor at
# once, the text kept, not when the command is done, and the command with it.
ended_while_running() { # signal, keys that start a long command
    command_started "SIG$1" "$2"
    kill "-$1" "$(cat "$work/pid")"
    left_whole "$1" 0
    children_gone "SIG$1"
    no_temporaries "SIG$1"
}

# The terminal closed while a command runs: the command's group has the
# terminal's foreground and gets its hangup, but the editor sees it too.
closed_while_running() { # keys that start a long command
    command_started "closed terminal" "$1"
    tm kill-session -t qom
    copy="$work/home/notes.txt.\$\$\$"
    for _ in $(seq "$tries"); do [ -f "$copy" ] && break; sleep 0.1; done
    [ -f "$copy" ] || fail "closed terminal: no preserve file: $(ls -A "$work/home")"
    children_gone "closed terminal"
    for _ in $(seq "$tries"); do kill -0 "$(cat "$work/pid")" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$(cat "$work/pid")" 2>/dev/null && fail "closed terminal: qom still runs"
    no_temporaries "closed terminal"
}

# Ctrl-C at the terminal reaches the shell command, which stops before it
# could touch its file; the editor goes on with its buffer.
tm send-keys -t qom ':!sleep 5 && touch late' Enter
sleep 0.5
tm send-keys -t qom C-c
for _ in $(seq "$tries"); do tm capture-pane -p -t qom | grep -qF "[Hit return to continue]" && break; sleep 0.1; done
tm capture-pane -p -t qom | grep -qF "[Hit return to continue]" || fail "the shell command did not end"
[ ! -e "$work/edit/late" ] || fail "the shell command was not stopped"
# A second Ctrl-C, at the prompt after the command, is as harmless.
tm send-keys -t qom C-c
sleep 0.5
[ ! -f "$work/status" ] || fail "Ctrl-C at the prompt after a shell command ended qom"
tm send-keys -t qom Enter
wait_row 1 "onene"
tm send-keys -t qom -l 'x'
wait_row 1 "onen"
[ ! -f "$work/status" ] || fail "Ctrl-C during a shell command ended qom"

# The same for a filter, which leaves the lines as they were.
tm send-keys -t qom '!!sleep 5 && echo replaced' Enter
sleep 0.5
tm send-keys -t qom C-c
wait_row 25 'Failed to execute "sleep 5 && echo replaced"'
wait_row 1 "onen"
tm send-keys -t qom -l 'x'
wait_row 1 "one"
[ ! -f "$work/status" ] || fail "Ctrl-C during a filter ended qom"
tm send-keys -t qom ':q!' Enter
wait_status 0

# Signals that would end the editor with nothing kept are the close event.
for signal in USR1 USR2 ALRM TERM; do
    start
    ended_by "$signal" 0
done
start
ended_while_running HUP ':!sleep 120'
start
ended_while_running TERM '!!sleep 120 && echo replaced'
# A command that ignores both is killed after a short grace.
start
ended_while_running TERM ":!trap '' HUP TERM; sleep 120; echo late"
# One that ignores the hangup still ends: the editor saw the terminal close.
start
closed_while_running ":!trap '' HUP; sleep 120; echo late"
start
closed_while_running '!!sleep 120; echo late'
start
ended_by QUIT 131
start
ended_by SEGV 139
start
ended_by ABRT 134
echo "signals: passed"
