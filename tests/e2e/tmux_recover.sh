#!/usr/bin/env bash
# The recovery that the help text gives: a hang-up leaves a preserve file of
# the changed buffer; following the help text's steps word for word (edit
# the preserve file, set the file's own format and code type, write it under
# the original name) gives back the bytes of the file as typed, with its own
# line ends and code type instead of the copy's.
# Usage: tmux_recover.sh path/to/qom
set -u
prog=$(readlink -f "${1:?usage: $0 path/to/qom}")
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
label=recover
tries=100
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

help="$(dirname "${BASH_SOURCE[0]}")/../../docs/qom.hlp"
# The indented lines of the recipe: the shell command, then the ex commands.
recipe=$(sed -n '/^To recover a file/,/^Messages:/p' "$help" | sed -n 's/^    \([^ ].*\)$/\1/p')
open_copy=$(sed -n 1p <<<"$recipe")
set_params=$(sed -n 2p <<<"$recipe")
write_back=$(sed -n 3p <<<"$recipe")
[ "${open_copy%% *}" = qom ] && [ "${set_params#:set }" != "$set_params" ] && [ "${write_back#:w}" != "$write_back" ] ||
    fail "the help text's recipe is not a shell command and two ex commands: [$recipe]"

mkdir "$work/home" "$work/edit"
printf 'one\ntwo\n' >"$work/edit/notes.txt"
# Runs the shell command line $1 in the edit directory, "qom" being the
# program under test; its status goes to $work/status.
start() {
    rm -f "$work/pid" "$work/status"
    printf '%s\n' "$1" >"$work/command.sh"
    cat >"$work/run.sh" <<'WRAPPER'
cd "$work/edit"
export HOME="$work/home"
qom() { sh -c 'echo $$ >"$0"; exec "$@"' "$work/pid" "$prog" "$@"; }
. "$work/command.sh"
echo $? >"$work/status.tmp"
mv "$work/status.tmp" "$work/status"
exec sleep 60
WRAPPER
    local run="env work='$work' prog='$prog' sh $work/run.sh"
    if tm has-session -t qom 2>/dev/null; then
        tm respawn-pane -k -t qom "$run"
    else
        tm new-session -d -s qom -x 80 -y 25 "$run"
    fi
}

start 'qom notes.txt'
wait_row 25 '"notes.txt" [multibyte,unix] 2/8'
tm send-keys -t qom -l 'Anew'
tm send-keys -t qom Escape
tm send-keys -t qom -l 'Gotyped'
tm send-keys -t qom Escape
wait_row 3 'typed'
kill -HUP "$(cat "$work/pid")"
wait_status 0
copy="$work/home/notes.txt.\$\$\$"
[ -f "$copy" ] || fail "no preserve file: $(ls -A "$work/home")"
same_bytes "$work/edit/notes.txt" 'one\ntwo\n'

start "$open_copy"
wait_row 1 'onenew'
for step in "$set_params" "$write_back"; do
    tm send-keys -t qom -l "$step"
    tm send-keys -t qom Enter
done
wait_row 25 '"notes.txt" [multibyte,unix] 3/17'
tm send-keys -t qom -l ':q'
tm send-keys -t qom Enter
wait_status 0
same_bytes "$work/edit/notes.txt" 'onenew\ntwo\ntyped\n'
echo "recover: passed"
