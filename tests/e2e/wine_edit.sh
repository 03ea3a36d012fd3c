#!/usr/bin/env bash
# Editing real files with the Windows program under Wine: a file from the
# command line, text read into it, a shell escape through the command
# interpreter, a write to a new name, a refused quit, and "wq".  Wine needs a
# console, so the program runs in a detached tmux pane of 80x25.
#
#   tests/e2e/wine_edit.sh path/to/qom.exe
set -uo pipefail

label=FAIL
tries=300 # waits last up to 30 s: Wine is slow to start
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wine_program "${1:?usage: $0 path/to/qom.exe}"
start() { start_pane "$work/cwd" "env TERM=xterm wine $(printf %q "$exe") $*"; } # arguments

wine_boot
mkdir -p "$work/cwd"
tm new-session -d -s idle -x 80 -y 25 "sleep 600"

printf 'one\r\ntwo\r\n' >"$work/cwd/f"
printf 'gee\r\n' >"$work/cwd/g"
start f
wait_row 24 '"f" [multibyte,dos] 2/10'
wait_row 1 "one"
wait_row 2 "two"

tm send-keys -t qom ':r g' Enter
wait_row 2 "gee"
wait_row 3 "two"

# The command interpreter writes into the editor's console; Enter brings the
# editing screen back.
tm send-keys -t qom ':!echo done>shell.out' Enter
for _ in $(seq 300); do [ -s "$work/cwd/shell.out" ] && break; sleep 0.1; done
same_bytes "$work/cwd/shell.out" 'done\r\n'
tm send-keys -t qom Enter
wait_row 1 "one"
wait_row 2 "gee"

tm send-keys -t qom ':w copy' Enter
wait_row 24 '"copy" [multibyte,dos] 3/15'
same_bytes "$work/cwd/copy" 'one\r\ngee\r\ntwo\r\n'
same_bytes "$work/cwd/f" 'one\r\ntwo\r\n'

tm send-keys -t qom ':r g' Enter
wait_row 3 "gee"
tm send-keys -t qom ':q' Enter
wait_row 24 "Some buffers not written (use ! to override)"
[ -f "$work/status" ] && fail "qom left with unwritten changes"

# A plain file with one name is replaced by a new one, not rewritten.
inode=$(stat -c %i "$work/cwd/f")
tm send-keys -t qom ':wq' Enter
wait_status 0
same_bytes "$work/cwd/f" 'one\r\ngee\r\ngee\r\ntwo\r\n'
[ "$(stat -c %i "$work/cwd/f")" != "$inode" ] || fail "f was written in place, not replaced"

# A filter through the command interpreter replaces the lines with its
# output (the rows below move up on the console), and u brings them back.
printf 'pear\r\napple\r\nfig\r\nlast\r\n' >"$work/cwd/fruit"
start fruit
wait_row 4 "last"
tm send-keys -t qom ':1,3!echo mixed' Enter
wait_row 1 "mixed"
wait_row 2 "last"
wait_row 3 "~"
tm send-keys -t qom 'u'
wait_row 1 "pear"
wait_row 4 "last"
tm send-keys -t qom ':q!' Enter
wait_status 0

# Typing, an arrow key, a search and an operator, written back.
printf 'alpha beta\r\ngamma\r\n' >"$work/cwd/keys"
start keys
wait_row 2 "gamma"
# Wine reads the terminal's bytes itself: an Escape followed at once by more
# keys could be taken for the start of a sequence, so each group waits.
for keys in 'A delta' Escape Down 0 'itop ' Escape '/beta' Enter dw ':wq' Enter; do
    tm send-keys -t qom "$keys"
    sleep 0.3
done
wait_status 0
same_bytes "$work/cwd/keys" 'alpha delta\r\ntop gamma\r\n'

# The preserve command keeps a modified buffer in the home directory named
# by HOMEDRIVE and HOMEPATH (Wine's user profile), as UTF-16 with its mark
# and CR LF.
home=$(ls -d "$WINEPREFIX"/drive_c/users/*/ | grep -v /Public/ | head -n 1)
printf 'keep\r\n' >"$work/cwd/kept"
start kept
wait_row 1 "keep"
for keys in 'Ame' Escape ':preserve' Enter; do
    tm send-keys -t qom "$keys"
    sleep 0.3
done
for _ in $(seq 100); do [ -s "${home}kept.\$\$\$" ] && break; sleep 0.1; done
same_bytes "${home}kept.\$\$\$" '\377\376k\0e\0e\0p\0m\0e\0\r\0\n\0'
tm send-keys -t qom ':q!' Enter
wait_status 0

# Files that are not valid in their code page come back byte for byte:
# UTF-8 with four-byte characters and stray bytes, and the same bytes under
# code page 1252.
for cp_count in 65001:18 1252:21; do
    cp=${cp_count%:*} count=${cp_count#*:}
    printf 'caf\303\251 \360\237\230\200 \377\376 \303 end\r\n' >"$work/cwd/bytes"
    start -s cp=$cp bytes
    wait_row 24 "\"bytes\" [multibyte,dos] 1/$count"
    # The pass before left "out", which only ! writes over.
    if [ -e "$work/cwd/out" ]; then
        tm send-keys -t qom ':w out' Enter
        wait_row 24 'File exists: use ! to overwrite'
        tm send-keys -t qom ':w nodir/x' Enter
        wait_row 24 '"nodir/x" No such file or directory'
    fi
    tm send-keys -t qom ':w! out' Enter
    wait_row 24 "\"out\" [multibyte,dos] 1/$count"
    tm send-keys -t qom ':q' Enter
    wait_status 0
    cmp -s "$work/cwd/bytes" "$work/cwd/out" || { od -c "$work/cwd/out"; fail "code page $cp did not write the bytes back"; }
done

start fresh
wait_row 24 '"fresh" [New file] [multibyte,dos]'
tm send-keys -t qom ':r g' Enter
wait_row 2 "gee"
tm send-keys -t qom ':w' Enter
wait_row 24 '"fresh" [multibyte,dos] 2/7'
tm send-keys -t qom ':q' Enter
wait_status 0
same_bytes "$work/cwd/fresh" '\r\ngee\r\n'
# Every write above put a new file in the place of the old one (or of none):
# none of those new files may be left under a name of its own.
leftover=$(ls -A "$work/cwd" | grep -v -x -e f -e g -e copy -e shell.out -e fruit -e keys -e kept -e bytes -e out -e fresh)
[ -z "$leftover" ] || fail "files left beside the ones written: $leftover"
echo "wine_edit $exe: passed"
