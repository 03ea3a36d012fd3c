#!/usr/bin/env bash
# SIGTERM with a modified buffer leaves its preserve file in the home
# directory (UTF-16 with its mark, CR LF, readable by its owner only) and
# ends qom with status 0; the file being edited is left as it was.
# Usage: tmux_preserve.sh path/to/qom
set -u
prog=$(readlink -f "${1:?usage: $0 path/to/qom}")
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
label=preserve
tries=100
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

mkdir "$work/home" "$work/edit"
printf 'one\ntwo\n' >"$work/edit/notes.txt"
cat >"$work/run.sh" <<WRAPPER
cd "$work/edit"
export HOME="$work/home"
umask 022
sh -c 'echo \$\$ >"\$0"; exec "\$1" notes.txt' "$work/pid" "$prog"
echo \$? >"$work/status.tmp"
mv "$work/status.tmp" "$work/status"
exec sleep 60
WRAPPER
tm new-session -d -s qom -x 80 -y 25 "sh $work/run.sh"

started=
for _ in $(seq 100); do
    if [ -s "$work/pid" ] && tm capture-pane -p -t qom | grep -q 'notes.txt'; then
        started=yes
        break
    fi
    sleep 0.1
done
[ -n "$started" ] || fail "qom did not show notes.txt within 10 seconds"

tm send-keys -t qom -l 'Anew'
tm send-keys -t qom Escape
typed=
for _ in $(seq 100); do
    tm capture-pane -p -t qom | grep -q '^onenew' && { typed=yes; break; }
    sleep 0.1
done
[ -n "$typed" ] || fail "the typed text did not show within 10 seconds"

kill -TERM "$(cat "$work/pid")"
wait_status 0

copy="$work/home/notes.txt.\$\$\$"
[ -f "$copy" ] || fail "no preserve file: $(ls -A "$work/home" "$work/edit")"
expected=$(printf 'onenew\r\ntwo\r\n' | iconv -f UTF-8 -t UTF-16LE | od -An -tx1 | tr -s ' \n' ' ')
got=$(tail -c +3 "$copy" | od -An -tx1 | tr -s ' \n' ' ')
[ "$(head -c 2 "$copy" | od -An -tx1 | tr -d ' \n')" = fffe ] || fail "the preserve file does not start with FF FE"
[ "$got" = "$expected" ] || fail "preserve file holds [$got], expected [$expected]"
mode=$(stat -c %a "$copy")
[ "$mode" = 600 ] || fail "preserve file has mode $mode, expected 600"
[ "$(cat "$work/edit/notes.txt")" = "$(printf 'one\ntwo')" ] || fail "the edited file was changed"
echo "preserve: passed"
