#!/usr/bin/env bash
# Which program a command or a filter starts, with the Windows program under
# Wine.  A cmd.exe left in the folder the editor runs in never runs: filters
# (!!, :r !, :w !) start the system folder's cmd.exe, and a bare name in
# "shell" is the system folder's too; a relative one is refused.  A shell
# whose path holds blanks is started by that path whole, never as a shorter
# program (C:\Program.exe) with the rest for arguments.  The planted programs
# are plant.exe, built beside the editor, which notes each run in a file
# beside itself.  The program runs in a detached tmux pane of 80x25.
#
#   tests/e2e/wine_children.sh path/to/qom.exe
set -uo pipefail

label=FAIL
tries=300 # waits last up to 30 s: Wine is slow to start
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wine_program "${1:?usage: $0 path/to/qom.exe}"
plant=$(dirname "$exe")/plant.exe
[ -f "$plant" ] || { echo "no plant.exe beside $exe" >&2; exit 2; }
# Keys one group at a time: Wine could take an Escape followed at once by
# more keys for the start of a sequence.
keys() {
    for k in "$@"; do
        tm send-keys -t qom "$k"
        sleep 0.3
    done
}
windows_path() { # Unix path
    printf 'Z:%s' "$1" | tr / '\\'
}
wait_file() { # file, expected text (printf format)
    printf "$2" >"$work/expected"
    for _ in $(seq "$tries"); do cmp -s "$work/expected" "$1" && return 0; sleep 0.1; done
    same_bytes "$1" "$2"
}
# No planted program may have run.
never_ran() { # planted program
    [ -e "$1.ran" ] && fail "$1 ran: $(cat "$1.ran")"
    return 0
}

wine_boot
tm new-session -d -s idle -x 80 -y 25 "sleep 600"

# A cmd.exe in the current folder, the one of the file edited.
cwd=$work/cwd
mkdir -p "$cwd"
cp "$plant" "$cwd/cmd.exe"
printf 'one\r\ntwo\r\n' >"$cwd/f"
start_pane "$cwd" "env TERM=xterm wine $(printf %q "$exe") f"
wait_row 1 "one"
keys '!!echo filtered' Enter
wait_row 1 "filtered"
keys ':r !echo read' Enter
wait_row 2 "read"
wait_row 3 "two"
keys ':w !more>written.txt' Enter
wait_file "$cwd/written.txt" 'filtered\r\nread\r\ntwo\r\n'
never_ran "$cwd/cmd.exe"

# A bare "shell" is the system folder's program, for a command and for :sh.
keys ':set shell=cmd.exe' Enter ':!echo bare>bare.out' Enter
wait_file "$cwd/bare.out" 'bare\r\n'
wait_text "[Hit return to continue]"
keys Enter
wait_row 1 "filtered"
keys ':sh' Enter
keys 'echo inner>inner.out' Enter
wait_file "$cwd/inner.out" 'inner\r\n'
keys 'exit' Enter
wait_row 1 "filtered"
never_ran "$cwd/cmd.exe"

# A "shell" relative to the current folder is refused, and nothing runs.
keys ':set shell=.\cmd.exe' Enter ':!echo rel>rel.out' Enter
wait_row 24 'The shell must be a full path or a bare name: .\cmd.exe'
keys ':f' Enter
wait_row 24 '"f" [multibyte,dos] [Modified] line 2 of 3 (66%)'
keys ':sh' Enter
wait_row 24 'The shell must be a full path or a bare name: .\cmd.exe'
[ -e "$cwd/rel.out" ] && fail "a relative shell ran the command"
never_ran "$cwd/cmd.exe"
keys ':q!' Enter
wait_status 0

# ComSpec with blanks in its path, and a program at the path's first word.
drive_c=$WINEPREFIX/drive_c
spaced="$drive_c/Program Files/sh ell"
mkdir -p "$spaced"
cp "$plant" "$spaced/cmd.exe"
cp "$plant" "$drive_c/Program.exe"
quiet=$work/quiet # no cmd.exe here: Wine's own cmd runs the batch file
mkdir -p "$quiet"
printf 'one\r\n' >"$quiet/f"
printf '@set "ComSpec=C:\\Program Files\\sh ell\\cmd.exe"\r\n@"%s" f\r\n' "$(windows_path "$exe")" >"$quiet/run.bat"
start_pane "$quiet" "env TERM=xterm wine cmd /c run.bat"
wait_row 1 "one"
keys ':!echo spaced' Enter
wait_file "$spaced/cmd.exe.ran" '"C:\\Program Files\\sh ell\\cmd.exe" /C echo spaced\r\n'
wait_text "planted"
wait_text "[Hit return to continue]"
keys Enter
wait_row 1 "one"
keys ':sh' Enter
wait_file "$spaced/cmd.exe.ran" \
    '"C:\\Program Files\\sh ell\\cmd.exe" /C echo spaced\r\n"C:\\Program Files\\sh ell\\cmd.exe"\r\n'
wait_row 1 "one"
# The filters' interpreter is the system's, whatever "shell" names.
keys '!!echo from the system' Enter
wait_row 1 "from the system"
never_ran "$drive_c/Program.exe"
keys ':q!' Enter
wait_status 0
echo "wine_children $exe: passed"
