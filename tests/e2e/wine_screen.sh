#!/usr/bin/env bash
# The Windows program on the consoles users have: a current Windows console's
# buffer of 120 x 9001 behind a window of 120 x 30, and a buffer just the
# window's size (Windows Terminal and every pseudo console host, Wine's
# console), each with the user's own output in it.  The editor draws in the
# window only (status row on its last row but one, a page of about its
# height), follows the window when it is made smaller, and leaves the user's
# buffer exactly as it was, the window in the size the user made it:
# tall_console (built beside qom.exe) sets the console up, runs the editor,
# and compares the buffer afterwards with what it was before.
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
# window's size, on a console of $shape (columns, buffer rows, window rows)
# after $earlier lines of the user's own; the helper's report lands in
# $work/report.
shape="120 9001 30"
earlier=5
start() { # arguments
    rm -f "$work/report" "$work/shrink"
    read -r columns _ window_rows <<<"$shape"
    start_pane "$work/cwd" "env TERM=xterm TALL_CONSOLE_SHRINK=20 TALL_CONSOLE_SIGNAL='$(winepath -w "$work/shrink")' \
            wine $(printf %q "$helper") $shape $earlier '$(winepath -w "$work/report")' $(printf %q "$exe") $*" \
        "$columns" "$window_rows"
}

report_is() { # expected first line of the report
    for _ in $(seq 100); do [ -s "$work/report" ] && break; sleep 0.1; done
    [ "$(head -n 1 "$work/report" 2>/dev/null)" = "$1" ] || fail "the user's buffer: $(cat "$work/report" 2>/dev/null)"
}

report_has() { # a line the report must hold
    grep -qxF "$1" "$work/report" || fail "no [$1] in the report: $(cat "$work/report")"
}

# The user's buffer's rows after the run, one an argument.
rows_are() {
    printf '%s\n' "$@" >"$work/rows.expected"
    sed -n '/^rows$/,$p' "$work/report" | tail -n +2 >"$work/rows.found"
    cmp -s "$work/rows.expected" "$work/rows.found" ||
        fail "the user's rows: $(diff "$work/rows.expected" "$work/rows.found")"
}

earlier_rows=()
for i in $(seq $earlier); do earlier_rows+=("earlier output $i"); done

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
# The console window keeps the size it was given, the user's screen no
# other mark of the editor's.
report_has "window 120x20"
report_has "shown 0"
rows_are "${earlier_rows[@]}"

# The user's output has scrolled their window down the buffer: the editor's
# screen is still the window's, and the buffer is left as it was.
earlier=100
start lines
wait_row 29 '"lines" [multibyte,dos] 200/892'
wait_row 28 "28"
tm send-keys -t qom G ':q' Enter
wait_status 0
report_is unchanged
earlier=5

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

# A buffer just the window's size is not drawn in either: the file's text
# does not stay on the user's screen, nor their cursor on its last row.
shape="80 25 25"
start lines
wait_row 24 '"lines" [multibyte,dos] 200/892'
wait_row 1 "1"
tm send-keys -t qom 'Ox' Escape
wait_row 1 "x"
touch "$work/shrink"
wait_row 19 '"lines" [multibyte,dos] 200/892'
wait_row 18 "17"
tm send-keys -t qom ':q!' Enter
wait_status 0
report_is unchanged
report_has "window 80x20"
report_has "shown 0"
rows_are "${earlier_rows[@]}"

# Around commands, on both consoles: a filter, which talks to nobody, never
# shows the user's screen; each shell escape shows it, and its output
# begins on a row of its own, not after the prompt the last one left.
for shape in "120 9001 30" "80 25 25"; do
    read -r _ _ window_rows <<<"$shape"
    status_row=$((window_rows - 1))
    start lines
    wait_row 1 "1"
    tm send-keys -t qom '!!ping -n 3 127.0.0.1 >nul & echo filtered' Enter
    wait_row 1 "filtered"
    for word in first second; do
        tm send-keys -t qom ":!echo $word" Enter
        wait_text "$word"
        tm send-keys -t qom Enter
        wait_row $status_row ":!echo $word"
    done
    tm send-keys -t qom ':q!' Enter
    wait_status 0
    report_has "shown 2"
    rows_are "${earlier_rows[@]}" first "[Hit return to continue]" second "[Hit return to continue]"
done
echo "wine_screen $exe: passed"
