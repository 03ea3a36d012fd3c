#!/usr/bin/env bash
# Console control events and the shell with the Windows program under Wine:
# Ctrl-C typed while a shell command or a filter runs stops the command, not
# the editor, also at the prompt after it; a new preserve copy replaces the
# last one whole; and without ComSpec there is no shell, even with a SHELL
# variable in the environment.  The program runs in a detached tmux pane of
# 80x25.
#
#   tests/e2e/wine_events.sh path/to/qom.exe
set -uo pipefail

label=FAIL
tries=300 # waits last up to 30 s: Wine is slow to start
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wine_program "${1:?usage: $0 path/to/qom.exe}"
start() { start_pane "$work/cwd" "env TERM=xterm SHELL=/bin/sh $*"; } # command line as the pane's shell runs it

wine_boot
mkdir -p "$work/cwd"
tm new-session -d -s idle -x 80 -y 25 "sleep 600"
home=$(ls -d "$WINEPREFIX"/drive_c/users/*/ | grep -v /Public/ | head -n 1)

printf 'one\r\n' >"$work/cwd/f"
start wine "$(printf %q "$exe")" f
wait_row 1 "one"
tm send-keys -t qom 'Anew' Escape
wait_row 1 "onenew"

# The ping would take half a minute; Ctrl-C ends it early, and the editor
# waits for Enter as after any command.
tm send-keys -t qom ':!ping -n 30 127.0.0.1' Enter
wait_text "Reply from 127.0.0.1"
tm send-keys -t qom C-c
wait_text "[Hit return to continue]"
replies=$(tm capture-pane -p -t qom | grep -c "Reply from")
[ "$replies" -lt 30 ] || fail "the command ran to its end: $replies replies"
# A Ctrl-C at the prompt is no more the editor's than one during the command.
tm send-keys -t qom C-c
sleep 1
[ -f "$work/status" ] && fail "Ctrl-C ended qom"
tm send-keys -t qom Enter
wait_row 1 "onenew"
tm send-keys -t qom 'Ax' Escape
wait_row 1 "onenewx"
[ -f "$work/status" ] && fail "qom ended"
ls "$home" | grep -F 'f.$$' && fail "the control handler preserved the buffer: it took the Ctrl-C for itself"

# A copy made anew takes the place of the last one, whole, and nothing is
# left under the name it was made with.
copy="${home}f.\$\$\$"
for keys_text in '/onenewx' 'Ay/onenewxy'; do # keys typed first, the text then
    keys=${keys_text%%/*} text=${keys_text#*/}
    if [ -n "$keys" ]; then
        tm send-keys -t qom "$keys" Escape
        wait_row 1 "$text"
    fi
    tm send-keys -t qom ':preserve' Enter
    printf '\377\376' >"$work/expected"
    printf '%s\r\n' "$text" | iconv -f UTF-8 -t UTF-16LE >>"$work/expected"
    for _ in $(seq 100); do cmp -s "$work/expected" "$copy" && break; sleep 0.1; done
    cmp -s "$work/expected" "$copy" || { od -c "$copy"; fail "the preserve file does not hold [$text]"; }
done
ls -A "$home" | grep -F '.qom' && fail "a copy was left under the name it was made with"

# A filter runs while the editor keeps the console, and Ctrl-C stops it all
# the same (left to run, it would outlast every wait here).  A file left at
# its first temporary name only moves it to the next.
printf 'left\n' >"${home}dax_out.\$\$\$"
tm send-keys -t qom '!!ping -n 60 127.0.0.1' Enter
# Ctrl-C once ping itself runs, however slow Wine is to start it: a Ctrl-C
# before that would stop the command interpreter before it ran ping at all.
for _ in $(seq 300); do ps -eo args | grep -qx 'ping -n 60 127.0.0.1' && break; sleep 0.1; done
ps -eo args | grep -qx 'ping -n 60 127.0.0.1' || fail "the filter did not start ping"
sleep 1
tm send-keys -t qom C-c
# The event stops ping, and the editor reads what ping wrote by then.  If the
# editor sees the Ctrl-C first, it stops the filter and keeps the line; if
# Wine ends ping before its output reached the file, the filter gave nothing.
# Either way the editor is back long before ping's minute is up.
pinged="Pinging 127.0.0.1 [127.0.0.1] with 32 bytes of data:"
stopped='^(Interrupted|Failed to execute "ping -n 60 127.0.0.1")$'
for _ in $(seq 300); do
    [ "$(row 1)" = "$pinged" ] || row 24 | grep -Eq "$stopped" && break
    sleep 0.1
done
if row 24 | grep -Eq "$stopped"; then
    [ "$(row 1)" = onenewxy ] || fail "a stopped filter changed the line: $(row 1)"
else
    wait_row 1 "$pinged"
    tm send-keys -t qom ':w! pinged' Enter
    wait_text '"pinged" [multibyte,dos]'
    # That message comes before the write as well as after it.
    for _ in $(seq 50); do [ -f "$work/cwd/pinged" ] && break; sleep 0.1; done
    replies=$(grep -c "Reply from" "$work/cwd/pinged")
    [ "$replies" -lt 60 ] || fail "the filter ran to its end: $replies replies"
fi
[ "$(cat "${home}dax_out.\$\$\$")" = left ] || fail "the file at the filter's name was changed"
rm -f "${home}dax_out.\$\$\$"
[ -f "$work/status" ] && fail "Ctrl-C during a filter ended qom"
tm send-keys -t qom ':q!' Enter
wait_status 0

# Without ComSpec the command interpreter's "/C" would go to whatever SHELL
# names: there is no shell then, for commands or for ":sh".
start wine cmd /c "\"set ComSpec=&& $(printf %q "$exe") f\""
wait_row 1 "one"
tm send-keys -t qom ':!echo ran>ran.txt' Enter
wait_row 24 "SHELL variable not set"
tm send-keys -t qom ':f' Enter
wait_row 24 '"f" [multibyte,dos] line 1 of 1 (100%)'
tm send-keys -t qom ':sh' Enter
wait_row 24 "SHELL variable not set"
[ -e "$work/cwd/ran.txt" ] && fail "a shell ran the command"
tm send-keys -t qom ':q' Enter
wait_status 0
echo "events: passed"
