#!/usr/bin/env bash
# A search that would run for an hour (the egrep pattern (a+)+b over
# 100,000 lines of "a"s, each line given up for its size) stops at Ctrl-C
# with "Interrupted", the editor still running and the keys typed with and
# after it handled; SIGTERM or SIGHUP during such a search ends qom with status 0,
# the modified buffer preserved in the home directory.
# Usage: tmux_interrupt.sh path/to/qom
set -u
prog=$(readlink -f "${1:?usage: $0 path/to/qom}")
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
label=interrupt
tries=100
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
mkdir "$work/home" "$work/edit"
awk 'BEGIN { for (i = 0; i < 100000; i++) print "aaaaaaaaaaaaaaaaaaaaaaaa" }' >"$work/edit/big.txt"
cp "$work/edit/big.txt" "$work/original"

# Starts qom on big.txt in a new session; its pid lands in $work/pid.
start() {
    rm -f "$work/pid" "$work/status"
    cat >"$work/run.sh" <<WRAPPER
cd "$work/edit"
export HOME="$work/home"
sh -c 'echo \$\$ >"\$0"; exec "\$1" big.txt' "$work/pid" "$prog"
echo \$? >"$work/status.tmp"
mv "$work/status.tmp" "$work/status"
exec sleep 60
WRAPPER
    tm kill-session -t qom 2>/dev/null || true
    tm new-session -d -s qom -x 80 -y 25 "sh $work/run.sh"
    for _ in $(seq 100); do
        [ -s "$work/pid" ] && tm capture-pane -p -t qom | grep -q 'big.txt' && return 0
        sleep 0.1
    done
    fail "qom did not show big.txt within 10 seconds"
}

# Types the search and waits until the matcher has given up on a line:
# the search is then under way, with most of the file still to go.
long_search() {
    tm send-keys -t qom -l ':set regextype=egrep'
    tm send-keys -t qom Enter
    tm send-keys -t qom -l '/(a+)+b'
    tm send-keys -t qom Enter
    wait_row 25 "Pattern too complex for this line: match abandoned"
}

# A session that outlives each run keeps the tmux server up between them.
tm new-session -d -s idle -x 80 -y 25 "sleep 600"
start
long_search
tm send-keys -t qom C-c
wait_row 25 "Interrupted"
# The editor reads keys again, and the text is as it was.
tm send-keys -t qom -l '3G:.='
tm send-keys -t qom Enter
wait_row 25 "Line 3"
# Keys typed right behind the Ctrl-C arrive with it, and are kept: they run
# once the search has stopped.
tm send-keys -t qom n
wait_row 25 "Pattern too complex for this line: match abandoned"
tm send-keys -t qom C-c 5G : . = Enter
wait_row 25 "Line 5"
[ ! -f "$work/status" ] || fail "qom ended after the Ctrl-C"

for signal in TERM HUP; do
    start
    tm send-keys -t qom -l 'x'
    wait_row 1 "aaaaaaaaaaaaaaaaaaaaaaa"
    long_search
    kill -"$signal" "$(cat "$work/pid")"
    wait_status 0
    copy=$(find "$work/home" -maxdepth 1 -name 'big.txt*' | head -n 1)
    [ -n "$copy" ] || fail "SIG$signal: no preserve file: $(ls -A "$work/home")"
    lines=$(tail -c +3 "$copy" | iconv -f UTF-16LE -t UTF-8 | tr -d '\r' | wc -l)
    first=$(tail -c +3 "$copy" | iconv -f UTF-16LE -t UTF-8 | tr -d '\r' | head -n 1)
    [ "$lines" = 100000 ] && [ "$first" = "aaaaaaaaaaaaaaaaaaaaaaa" ] ||
        fail "SIG$signal: the preserve file holds $lines lines beginning [$first]"
    cmp -s "$work/original" "$work/edit/big.txt" || fail "SIG$signal: big.txt was changed"
    rm -f "$copy"
done
echo "interrupt: passed"
