#!/usr/bin/env bash
# Ctrl-C stops a long command in the Windows program under Wine: a search
# that would run for an hour (the egrep pattern (a+)+b over 100,000 lines of
# "a"s, each line given up for its size) stops with "Interrupted", the text
# as it was, and the editor reads keys again; keys typed right behind the
# Ctrl-C are kept for after it.  The Ctrl-C comes as a console key, by the
# helper qom_keyfeed.exe.  A Ctrl-C typed in the terminal reaches the
# program as the console's Ctrl-C event as well, under Wine: the search
# stops for it too, and the editor ends with status 0, the modified buffer
# preserved whole.  The program runs in a detached tmux pane.
#
#   tests/e2e/wine_interrupt.sh path/to/qom.exe
set -uo pipefail

label=FAIL
tries=300 # waits last up to 30 s: Wine is slow to start
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wine_program "${1:?usage: $0 path/to/qom.exe}"
feed=$(dirname "$exe")/qom_keyfeed.exe
[ -f "$feed" ] || { echo "SKIP: no $feed" >&2; exit 77; }
too_complex="Pattern too complex for this line: match abandoned"
# Runs the helper with the tokens given, then qom on big.txt.
start() { # tokens
    {
        printf 'env TERM=xterm wine %q' "$feed"
        printf ' %q' "$@" -- "$exe" big.txt
        printf '\n'
    } >"$work/run.sh"
    start_pane "$work/cwd" "bash $(printf %q "$work/run.sh")"
}

wine_boot
mkdir -p "$work/cwd"
tm new-session -d -s idle -x 80 -y 25 "sleep 600"
home=$(ls -d "$WINEPREFIX"/drive_c/users/*/ | grep -v /Public/ | head -n 1)
awk 'BEGIN { for (i = 0; i < 100000; i++) printf "aaaaaaaaaaaaaaaaaaaaaaaa\r\n" }' >"$work/cwd/big.txt"
cp "$work/cwd/big.txt" "$work/original"

# Each wait: token holds the keys after it back until the test makes its
# file, once the screen shows the search under way or the keys before done.
start text::set\ regextype=egrep enter text:/\(a+\)+b enter wait:searching ctrlc text:3G:.= enter \
    wait:again text:n wait:searching-again ctrlc text:5G:.= enter wait:done text::q enter
wait_text "$too_complex"
touch "$work/cwd/searching"
wait_text "Line 3"
touch "$work/cwd/again"
wait_text "$too_complex"
touch "$work/cwd/searching-again"
wait_text "Line 5"
[ -f "$work/status" ] && fail "qom ended after the Ctrl-C"
touch "$work/cwd/done"
wait_status 0
cmp -s "$work/original" "$work/cwd/big.txt" || fail "big.txt was changed"
ls "$home" | grep -F 'big.txt.$$' && fail "a Ctrl-C key preserved the buffer"

# Ctrl-C typed in the terminal: the event is handed to the editor, which
# stops the search and keeps the text whole.
start text:x text::set\ regextype=egrep enter text:/\(a+\)+b enter
wait_text "$too_complex"
tm send-keys -t qom C-c
wait_status 0
copy="${home}big.txt.\$\$\$"
[ -f "$copy" ] || fail "no preserve file: $(ls -A "$home")"
lines=$(tail -c +3 "$copy" | iconv -f UTF-16LE -t UTF-8 | tr -d '\r' | wc -l)
first=$(tail -c +3 "$copy" | iconv -f UTF-16LE -t UTF-8 | tr -d '\r' | head -n 1)
[ "$lines" = 100000 ] && [ "$first" = "aaaaaaaaaaaaaaaaaaaaaaa" ] ||
    fail "the preserve file holds $lines lines beginning [$first]"
cmp -s "$work/original" "$work/cwd/big.txt" || fail "big.txt was changed by the Ctrl-C event"
echo "interrupt: passed"
