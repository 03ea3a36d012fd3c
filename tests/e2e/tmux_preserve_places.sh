#!/usr/bin/env bash
# SIGHUP keeps the modified buffer whatever was left at its preserve name or
# whatever became of the home directory: a link leading nowhere at the name
# moves the copy to the next name, a missing home directory to TMPDIR; a
# write goes on as well.
# Usage: tmux_preserve_places.sh path/to/qom
set -u
prog=$(readlink -f "${1:?usage: $0 path/to/qom}")
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
label=preserve_places
tries=100
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# case: what the home directory is, where the copy must be
for case in "dangling link:home/notes.txt.\$\$1" "missing home:tmp/notes.txt.\$\$\$"; do
    what=${case%%:*} expected_copy="$work/run/${case#*:}"
    rm -rf "$work/run" "$work/status" "$work/pid"
    tm kill-server 2>/dev/null
    mkdir -p "$work/run/home" "$work/run/tmp" "$work/run/edit"
    printf 'one\ntwo\n' >"$work/run/edit/notes.txt"
    home="$work/run/home"
    if [ "$what" = "dangling link" ]; then
        ln -s /nowhere "$home/notes.txt.\$\$\$"
    else
        home="$work/run/gone"
    fi
    cat >"$work/run.sh" <<WRAPPER
cd "$work/run/edit"
export HOME="$home" TMPDIR="$work/run/tmp"
sh -c 'echo \$\$ >"\$0"; exec "\$1" notes.txt' "$work/pid" "$prog"
echo \$? >"$work/status.tmp"
mv "$work/status.tmp" "$work/status"
exec sleep 60
WRAPPER
    tm new-session -d -s qom -x 80 -y 25 "sh $work/run.sh"
    for _ in $(seq 100); do
        [ -s "$work/pid" ] && [ "$(row 1)" = one ] && break
        sleep 0.1
    done
    [ "$(row 1)" = one ] || fail "$what: qom did not show notes.txt"

    # The first write of a modified buffer makes a copy first.
    tm send-keys -t qom -l 'Anew'
    tm send-keys -t qom Escape ':w' Enter
    wait_row 25 '"notes.txt" [multibyte,unix] 2/11'
    [ "$(cat "$work/run/edit/notes.txt")" = "$(printf 'onenew\ntwo')" ] || fail "$what: the write did not go on"

    tm send-keys -t qom -l 'Alater'
    tm send-keys -t qom Escape
    wait_row 1 onenewlater
    kill -HUP "$(cat "$work/pid")"
    wait_status 0
    [ -f "$expected_copy" ] || fail "$what: no copy at $expected_copy: $(ls -AR "$work/run")"
    got=$(tail -c +3 "$expected_copy" | iconv -f UTF-16LE -t UTF-8 | tr -d '\r')
    [ "$got" = "$(printf 'onenewlater\ntwo')" ] || fail "$what: the copy holds [$got]"
    [ "$(stat -c %a "$expected_copy")" = 600 ] || fail "$what: the copy is not private"
    if [ "$what" = "dangling link" ]; then
        [ "$(readlink "$work/run/home/notes.txt.\$\$\$")" = /nowhere ] || fail "the link was changed"
    fi
done
echo "preserve_places: passed"
