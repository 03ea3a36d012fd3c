#!/usr/bin/env bash
# A paste reaches the text as the user copied it: 5,000 lines of indented
# text pasted into insert mode with "autoindent" on are written back byte
# for byte, though they hold what would be keys' sequences, and an insert
# mapping's left-hand side.  qom asks the terminal for bracketed paste only
# while it has the screen: a shell command and the shell after qom get the
# paste as plain text.
# Usage: tmux_paste.sh path/to/qom
set -u
prog=$(readlink -f "${1:?usage: $0 path/to/qom}")
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
label=paste
tries=200
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

for i in $(seq 1 1000); do
    printf 'line %d\n\tif (x) {\n\t    call(%d);\n  \t}\n' "$i" "$i"
    printf 'esc \033OA and \033[A, zz\n'
done >"$work/text"
head -c -1 "$work/text" >"$work/paste"

cat >"$work/run.sh" <<WRAPPER
cd "$work"
export HOME="$work"
"$prog" -s autoindent -s format=unix out
echo \$? >"$work/status"
cat -v >"$work/after"
exec sleep 60
WRAPPER
tm new-session -d -s qom -x 80 -y 25 "sh $work/run.sh"
wait_row 25 '"out" [New file] [multibyte,unix]'
paste() { # a file, pasted as a terminal pastes
    tm load-buffer -b p "$1"
    tm paste-buffer -p -d -b p -t qom
}

tm send-keys -t qom ':map! zz ZZ' Enter i
paste "$work/paste"
tm send-keys -t qom Escape
wait_row 25 '4999 more lines'

printf 'during\n' >"$work/plain"
tm send-keys -t qom ':!cat -v >during' Enter
sleep 0.5
paste "$work/plain"
tm send-keys -t qom C-d
wait_row 2 '[Hit return to continue]'
tm send-keys -t qom Enter ':wq' Enter
wait_status 0
cmp -s "$work/text" "$work/out" || fail "the pasted text was not written back as it was: $(cmp "$work/text" "$work/out")"
same_bytes "$work/during" 'during\n'

printf 'after\n' >"$work/plain"
paste "$work/plain"
tm send-keys -t qom C-d
for _ in $(seq "$tries"); do [ -s "$work/after" ] && break; sleep 0.1; done
same_bytes "$work/after" 'after\n'
echo "paste: passed"
