#!/usr/bin/env bash
# The editing screen in a real terminal: filler rows and the file information
# on the terminal's last row, the command line typed and erased there, and a
# change of the terminal's size.
# Usage: tmux_screen.sh path/to/qom
set -u
prog=$(readlink -f "${1:?usage: $0 path/to/qom}")
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
label=screen
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

info="No File [multibyte,unix] line 1 of 1 (100%)"
tm new-session -d -s qom -x 80 -y 25 "cd $work && HOME=$work '$prog'; echo \$? >$work/status; sleep 60"
wait_row 25 "$info"
[ -z "$(row 1)" ] || fail "row 1 is not empty"
for r in $(seq 2 24); do [ "$(row "$r")" = "~" ] || fail "row $r is not a filler row"; done

tm send-keys -t qom ':abc'
wait_row 25 ":abc"
tm send-keys -t qom BSpace BSpace BSpace BSpace
wait_row 25 "$info"

tm resize-window -t qom -x 60 -y 15
wait_row 15 "$info"
for r in $(seq 2 14); do [ "$(row "$r")" = "~" ] || fail "row $r is not a filler row after shrinking"; done
tm resize-window -t qom -x 100 -y 40
wait_row 40 "$info"
[ "$(row 39)" = "~" ] || fail "row 39 is not a filler row after growing"

tm send-keys -t qom ':q' Enter
for _ in $(seq 50); do [ -f "$work/status" ] && break; sleep 0.1; done
[ "$(cat "$work/status" 2>/dev/null)" = 0 ] || fail "qom did not end with status 0 after :q"
# A file named on the command line: a long line wraps, and a wide character
# that would straddle the row's end starts the next row.
long=$(printf 'x%.0s' $(seq 100))
cjk=$(printf '\xe4\xb8\xad%.0s' $(seq 45))
printf '%s\na%s\nend\n' "$long" "$cjk" >"$work/wide.txt"
rm -f "$work/status"
tm kill-session -t qom
tm new-session -d -s qom -x 80 -y 25 "cd $work && HOME=$work LANG=C.UTF-8 '$prog' wide.txt; echo \$? >$work/status; sleep 60"
wait_row 6 "~"
[ "$(row 1)" = "$(printf 'x%.0s' $(seq 80))" ] || fail "row 1 is not the first 80 columns of the long line"
[ "$(row 2)" = "$(printf 'x%.0s' $(seq 20))" ] || fail "row 2 is not the rest of the long line"
[ "$(row 3)" = "a$(printf '\xe4\xb8\xad%.0s' $(seq 39))" ] || fail "row 3 does not hold a and 39 wide characters"
[ "$(row 4)" = "$(printf '\xe4\xb8\xad%.0s' $(seq 6))" ] || fail "row 4 does not hold the 6 wide characters left"
[ "$(row 5)" = "end" ] || fail "row 5 is not the last line"
tm send-keys -t qom ':q' Enter
for _ in $(seq 50); do [ -f "$work/status" ] && break; sleep 0.1; done

# A longer file fills every row above the status row, also after scrolling
# by a line each way; the command line's cursor waits on the last row.
for i in $(seq 1 40); do echo "line $i"; done >"$work/long.txt"
rm -f "$work/status"
tm kill-session -t qom
tm new-session -d -s qom -x 80 -y 25 "cd $work && HOME=$work '$prog' long.txt; echo \$? >$work/status; sleep 60"
wait_row 24 "line 24"
status_row=$(row 25)
case $status_row in '"long.txt" '*) ;; *) fail "row 25 is not the file information" ;; esac
for r in $(seq 1 24); do [ "$(row "$r")" = "line $r" ] || fail "row $r is not line $r"; done
tm send-keys -t qom C-e
wait_row 24 "line 25"
for r in $(seq 1 24); do [ "$(row "$r")" = "line $((r + 1))" ] || fail "row $r is not line $((r + 1)) after scrolling up"; done
[ "$(row 25)" = "$status_row" ] || fail "row 25 changed to [$(row 25)] while scrolling up"
tm send-keys -t qom C-y
wait_row 1 "line 1"
for r in $(seq 1 24); do [ "$(row "$r")" = "line $r" ] || fail "row $r is not line $r after scrolling back"; done
[ "$(row 25)" = "$status_row" ] || fail "row 25 changed to [$(row 25)] while scrolling down"
tm send-keys -t qom ':'
wait_row 25 ":"
cursor=$(tm display -p -t qom '#{cursor_y},#{cursor_x}')
[ "$cursor" = "24,1" ] || fail "the cursor is at $cursor on the command line, expected 24,1"
tm send-keys -t qom 'q' Enter
for _ in $(seq 50); do [ -f "$work/status" ] && break; sleep 0.1; done
[ "$(cat "$work/status" 2>/dev/null)" = 0 ] || fail "qom did not end with status 0 after :q"
echo "screen: passed"
