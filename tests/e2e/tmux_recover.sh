#!/usr/bin/env bash
# The recovery that the help text gives: a hang-up leaves a preserve file of
# the changed buffer; editing it, setting the file's own format and code type
# and writing it under the original name gives back the bytes of the file as
# typed, with its own line ends and code type instead of the copy's.
# Usage: tmux_recover.sh path/to/qom
set -u
prog=$(readlink -f "${1:?usage: $0 path/to/qom}")
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
label=recover
tries=100
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

mkdir "$work/home" "$work/edit"
printf 'one\ntwo\n' >"$work/edit/notes.txt"
# $1: the arguments of qom; its status goes to $work/status.
start() {
    rm -f "$work/pid" "$work/status"
    cat >"$work/run.sh" <<WRAPPER
cd "$work/edit"
export HOME="$work/home"
sh -c 'echo \$\$ >"\$0"; exec "\$@"' "$work/pid" "$prog" '$1'
echo \$? >"$work/status.tmp"
mv "$work/status.tmp" "$work/status"
exec sleep 60
WRAPPER
    if tm has-session -t qom 2>/dev/null; then
        tm respawn-pane -k -t qom "sh $work/run.sh"
    else
        tm new-session -d -s qom -x 80 -y 25 "sh $work/run.sh"
    fi
}

start notes.txt
wait_row 24 '"notes.txt" [multibyte,unix] 2/8'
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

# The recipe, as the help text words it.
recipe=$(sed -n '/^25\. PRESERVE FILES/,/^26\./p' "$(dirname "${BASH_SOURCE[0]}")/../../docs/qom.hlp")
for step in ':set fmt=unix ct=multibyte' ':w! notes.txt'; do
    grep -qF -- "$step" <<<"$recipe" || fail "the help text does not give the step [$step]"
done
start "$copy"
wait_row 1 'onenew'
tm send-keys -t qom -l ':set fmt=unix ct=multibyte'
tm send-keys -t qom Enter
tm send-keys -t qom -l ':w! notes.txt'
tm send-keys -t qom Enter
wait_row 24 '"notes.txt" [multibyte,unix] 3/17'
tm send-keys -t qom -l ':q'
tm send-keys -t qom Enter
wait_status 0
same_bytes "$work/edit/notes.txt" 'onenew\ntwo\ntyped\n'
echo "recover: passed"
