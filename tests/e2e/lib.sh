# What the end-to-end scripts share; each sources it with
#   . "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# after setting
#   label  what its failure messages begin with
#   tries  how many tenths of a second a wait may last (default 50)
# Sourcing makes the scratch directory $work and removes it on exit, together
# with the script's own tmux server and, once wine_boot has run, its Wine
# server.  The program under test runs in the tmux session "qom".

work=$(mktemp -d "${TMPDIR:-/tmp}/qom-e2e.XXXXXX")
tries=${tries:-50}
wine_server=

# tmux on a server of the script's own, without the user's configuration.
tm() { tmux -S "$work/tmux.sock" -f /dev/null "$@"; }

e2e_cleanup() {
    tm kill-server 2>/dev/null || true
    if [ -n "$wine_server" ]; then timeout 20 wineserver -k 2>/dev/null || true; fi
    rm -rf "$work"
}
trap e2e_cleanup EXIT

fail() {
    echo "$label: $*"
    tm capture-pane -p -t qom 2>/dev/null | cat -n
    exit 1
}

row() { tm capture-pane -p -t qom | sed -n "${1}p" | sed 's/ *$//'; }

# Waits until row $1 reads $2.
wait_row() {
    for _ in $(seq "$tries"); do
        [ "$(row "$1")" = "$2" ] && return 0
        sleep 0.1
    done
    fail "row $1 is [$(row "$1")], expected [$2]"
}

# Waits until $1 stands anywhere on the screen.
wait_text() {
    for _ in $(seq "$tries"); do tm capture-pane -p -t qom | grep -qF "$1" && return 0; sleep 0.1; done
    fail "no [$1] on the screen"
}

# Waits until the program has ended, as the file $work/status tells, with status $1.
wait_status() {
    for _ in $(seq "$tries"); do [ -f "$work/status" ] && break; sleep 0.1; done
    [ "$(cat "$work/status" 2>/dev/null)" = "$1" ] || fail "qom did not end with status $1"
}

same_bytes() { # file, expected text (printf format)
    printf "$2" >"$work/expected"
    cmp -s "$work/expected" "$1" || { od -c "$1"; fail "$1 does not hold the expected bytes"; }
}

# What a bad command line prints.
usage_text=$(printf '%b\n' \
    'Usage: qom { options } [ file ... ]' \
    '\t\t qom { options } -t tag' \
    '\t\t qom { options } +[num] file' \
    '\t\t qom { options } +/pat\tfile' \
    '' \
    'Options are:' \
    '\t\t -s [no]boolean-parameter' \
    '\t\t -s parameter=value')
# What a shell printed before qom ran, so that what qom leaves on the
# shell's screen can be told from it.
marker="shell screen before qom"

# Runs "$prog $2" from a shell in the tmux session "case$1", in the
# directory $3 (also HOME), after the shell printed $marker; the pane stays
# up once qom has ended so that it can be read.  Waits up to 10 seconds for
# the end, and leaves the exit status in $work/status$1; fails (status 1)
# when qom did not end.
run_from_shell() { # case number, arguments and redirections, directory
    cat >"$work/run$1.sh" <<WRAPPER
cd "$3"
export HOME="$3"
echo "$marker"
"$prog" $2
echo \$? >"$work/status$1.tmp"
mv "$work/status$1.tmp" "$work/status$1"
exec sleep 60
WRAPPER
    tm new-session -d -s "case$1" -x 80 -y 25 "sh $work/run$1.sh"
    for _ in $(seq 100); do
        [ -f "$work/status$1" ] && return 0
        sleep 0.1
    done
    tm kill-session -t "case$1" 2>/dev/null
    return 1
}

# The Windows program of a Wine script, from its first argument, in $exe;
# the script is skipped (status 77) when Wine, tmux or a further tool named
# is not installed.
wine_program() { # path/to/qom.exe, further tools
    exe=$(realpath "$1" 2>/dev/null)
    [ -f "$exe" ] || { echo "no such program: $1" >&2; exit 2; }
    shift
    for tool in wine wineboot wineserver tmux "$@"; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed" >&2; exit 77; }
    done
}

# Starts the session "qom" afresh in the directory $1, running the shell
# command $2 in a pane of 80x25 (or the size given); the command's exit
# status lands in $work/status, and the pane stays up to be read.
start_pane() { # directory, shell command, [columns, rows]
    rm -f "$work/status"
    tm kill-session -t qom 2>/dev/null
    tm new-session -d -s qom -x "${3:-80}" -y "${4:-25}" -c "$1" \
        "$2; echo \$? >'$work/status.tmp'; mv '$work/status.tmp' '$work/status'; sleep 600"
}

# A fresh Wine prefix in $work, booted once, and one server kept up for every
# run, so that each run does not start Wine afresh.
wine_boot() {
    export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    wine_server=yes
    if ! timeout 240 wineboot -i >"$work/wineboot.log" 2>&1; then
        echo "FAIL: wineboot -i did not finish" >&2
        cat "$work/wineboot.log" >&2
        exit 1
    fi
    timeout 20 wineserver -p 2>/dev/null || true
}

# In the session "qom", with the editor waiting in normal mode: "helpfile"
# names $1 (in the listing of :set all), and :help opens that file, or with
# $2 "missing" says it is not there.  The pane must be wide enough for the
# listing's entry and the file's information line.
check_help() { # path, [missing]
    tm send-keys -t qom ':set all' Enter
    wait_text "helpfile=$1"
    tm send-keys -t qom Enter
    tm send-keys -t qom ':help' Enter
    if [ "${2:-}" = missing ]; then
        wait_text "No help file \"$1\""
    else
        wait_text "\"$1\" [multibyte,unix] [Read only] [Not editable]"
    fi
}
