#!/usr/bin/env bash
# The Windows program on a console shaped as a current Windows console opens:
# a buffer of 120 x 9001 behind a window of 120 x 30, with the user's own
# output in it.  The editor draws in the window only (status row on its last
# row but one, a page of about its height), follows the window when it is
# made smaller, and leaves the user's buffer exactly as it was: tall_console
# (built beside qom.exe) sets the console up, runs the editor, and compares
# the buffer afterwards with what it was before.
#
#   tests/e2e/wine_screen.sh path/to/qom.exe
set -uo pipefail

label=FAIL
tries=300 # waits last up to 30 s: Wine is slow to start
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wine_program "${1:?usage: $0 path/to/qom.exe}" winepath
helper=$(dirname "$exe")/tall_console.exe
[ -f "$helper" ] || { echo "no helper beside the program: $helper" >&2; exit 2; }

# Runs the editor with the arguments through the helper in a pane of the
# window's size, after $earlier lines of the user's own; the helper's report
# lands in $work/report.
earlier=5
start() { # arguments
    rm -f "$work/report" "$work/shrink"
    start_pane "$work/cwd" "env TERM=xterm TALL_CONSOLE_SHRINK=20 TALL_CONSOLE_SIGNAL='$(winepath -w "$work/shrink")' \
            wine $(printf %q "$helper") 120 9001 30 $earlier '$(winepath -w "$work/report")' $(printf %q "$exe") $*" 120 30
}

report_is() { # expected first line of the report
    for _ in $(seq 100); do [ -s "$work/report" ] && break; sleep 0.1; done
    [ "$(head -n 1 "$work/report" 2>/dev/null)" = "$1" ] || fail "the user's buffer: $(cat "$work/report" 2>/dev/null)"
}

wine_boot
mkdir -p "$work/cwd"
tm new-session -d -s idle -x 80 -y 25 "sleep 600"
for i in $(seq 200); do printf '%d\r\n' "$i"; done >"$work/cwd/lines"

start lines
wait_row 29 '"lines" [multibyte,dos] 200/892'
wait_row 1 "1"
wait_row 28 "28"
# A page is the window's height less two rows kept in view, not 9000 lines.
tm send-keys -t qom C-f
wait_row 1 "27"
wait_row 29 '"lines" [multibyte,dos] line 27 of 200 (13%)'
# L lands on the window's last text row.
tm send-keys -t qom L C-g
wait_row 29 '"lines" [multibyte,dos] line 54 of 200 (27%)'
# A filter writes nothing in the user's buffer.
tm send-keys -t qom ':1,2!echo mixed' Enter
wait_row 1 "mixed"
wait_row 2 "3"
# The window made smaller, which no event tells: the editor follows it.
touch "$work/shrink"
wait_row 19 '"lines" [multibyte,dos] [Modified] line 1 of 199 (0%)'
wait_row 18 "19"
tm send-keys -t qom C-f
wait_row 1 "18"
wait_row 19 '"lines" [multibyte,dos] [Modified] line 17 of 199 (8%)'
tm send-keys -t qom ':q!' Enter
wait_status 0
report_is unchanged

# The user's output has scrolled their window down the buffer: the editor's
# screen is still the window's, and the buffer is left as it was.
earlier=100
start lines
wait_row 29 '"lines" [multibyte,dos] 200/892'
wait_row 28 "28"
tm send-keys -t qom G ':q' Enter
wait_status 0
report_is unchanged

# A shell escape runs in the user's buffer; the editor comes back in its
# own, the window's size.
start lines
wait_row 29 '"lines" [multibyte,dos] 200/892'
tm send-keys -t qom ':!echo from the shell>said' Enter
for _ in $(seq 300); do [ -s "$work/cwd/said" ] && break; sleep 0.1; done
same_bytes "$work/cwd/said" 'from the shell\r\n'
sleep 1
tm send-keys -t qom Enter
wait_row 1 "1"
wait_row 28 "28"
wait_row 29 ':!echo from the shell>said'
tm send-keys -t qom ':q' Enter
wait_status 0
echo "wine_screen $exe: passed"
