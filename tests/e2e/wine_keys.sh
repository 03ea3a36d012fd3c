#!/usr/bin/env bash
# Keys of the Windows console that a terminal cannot type, under Wine: the
# helper qom_keyfeed.exe (built beside qom.exe) puts the console's input
# records in front of the program.  Codes typed on the numeric pad with Alt
# held give one character when Alt goes up, whether the console composed it
# or not; AltGr still types; the pad's digits without Alt are digits.  A
# mouse that never stops moving does not keep a key wait from ending.
#
#   tests/e2e/wine_keys.sh path/to/qom.exe
set -uo pipefail

label=FAIL
tries=300 # waits last up to 30 s: Wine is slow to start
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wine_program "${1:?usage: $0 path/to/qom.exe}"
feed=$(dirname "$exe")/qom_keyfeed.exe
[ -f "$feed" ] || { echo "SKIP: no $feed" >&2; exit 77; }

# Runs the helper with the tokens given, then qom on the file "out".
start() { # tokens
    {
        printf 'env TERM=xterm wine %q' "$feed"
        printf ' %q' "$@" -- "$exe" -s cp=65001 out
        printf '\n'
    } >"$work/run.sh"
    start_pane "$work/cwd" "bash $(printf %q "$work/run.sh")"
}

wine_boot
mkdir -p "$work/cwd"
tm new-session -d -s idle -x 80 -y 25 "sleep 600"

# Alt+0233 as the console composes it and as it does not (the ANSI code
# page), Alt+65, Alt alone, AltGr+Q giving @, and the pad's 4 and 2 typed
# without Alt.  The h's at the line's start sound the alert, which must not
# hold the editor up.
start text:i altchar:0233:233 alt:0233 alt:65 alt: altgr:51:64 pad:4 pad:2 escape text:0hhh text::wq enter
wait_status 0
same_bytes "$work/cwd/out" '\303\251\303\251A@42\r\n'

# The mouse moves every 10 ms from the start.  A mapping of ":x" holds the
# ':' typed alone until the mapping wait (200 ms) passes; then it opens the
# command line, while the mouse goes on moving.
rm -f "$work/cwd/out"
start mouse text::map\ :x\ dd enter text::
wait_row 24 ":"
tm send-keys -t qom 'q!' Enter
wait_status 0

# Started with the console asking for escape sequences for the keys (which
# Wine's console does not send, so the arrow shows only that editing goes
# on): at the end the console has that input mode again, or the helper ends
# with status 124.
printf 'one\r\ntwo\r\n' >"$work/cwd/out"
start vtinput
wait_row 2 "two"
for keys in Down x ':wq' Enter; do
    tm send-keys -t qom "$keys"
    sleep 0.3
done
wait_status 0
same_bytes "$work/cwd/out" 'one\r\nwo\r\n'
echo "wine_keys $exe: passed"
