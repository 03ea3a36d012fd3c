#!/usr/bin/env bash
# Files and their names with the Windows program under Wine: hidden and
# system files written in place with their attributes kept, names typed in
# double quotes, names that hold cmd.exe syntax, code page 0, writes that
# wait for ! over bytes a write would change, two names of one file, and
# paths longer than the old limit of 260 characters, the help file's among
# them, and the leftovers of a crash removed at the start.  Wine needs a
# console, so the program runs in a detached tmux pane of 80x25.
#
#   tests/e2e/wine_files.sh path/to/qom.exe
set -uo pipefail

label=FAIL
tries=300 # waits last up to 30 s: Wine is slow to start
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wine_program "${1:?usage: $0 path/to/qom.exe}"
start() { # directory, arguments
    local dir=$1
    shift
    start_pane "$dir" "env TERM=xterm wine $(printf %q "$exe")$(printf ' %q' "$@")"
}
# Keys one group at a time: Wine could take an Escape followed at once by
# more keys for the start of a sequence.
keys() {
    for k in "$@"; do
        tm send-keys -t qom "$k"
        sleep 0.3
    done
}
# The attribute letters of a file as the system's attrib tool shows them.
attributes() { # Windows path
    wine attrib "$1" 2>/dev/null | tr -d '\r' | sed 's/^\(.\{10\}\).*/\1/' | tr -d ' '
}
windows_path() { # Unix path
    printf 'Z:%s' "$1" | tr / '\\'
}

wine_boot
cwd=$work/cwd
mkdir -p "$cwd"
tm new-session -d -s idle -x 80 -y 25 "sleep 600"

# Hidden and system files: the system refuses to create them anew, so they
# are emptied and written; their attributes stay.
for attr in h s; do
    printf 'old\r\n' >"$cwd/$attr.txt"
    wine attrib +$attr "$(windows_path "$cwd/$attr.txt")" >/dev/null 2>&1
    before=$(attributes "$(windows_path "$cwd/$attr.txt")")
    case $before in *${attr^^}*) ;; *) fail "attrib +$attr did not take: [$before]" ;; esac
    start "$cwd" $attr.txt
    wait_row 1 "old"
    keys 'Anew' Escape ':wq' Enter
    wait_status 0
    same_bytes "$cwd/$attr.txt" 'oldnew\r\n'
    [ "$(attributes "$(windows_path "$cwd/$attr.txt")")" = "$before" ] || fail "$attr.txt lost its attributes"
done

# A name typed in double quotes is the name without them; quotes cannot be
# part of a Windows file name.  The names are relative to the folder that
# ":cd" made current.
mkdir -p "$cwd/sub dir"
printf 'text\r\n' >"$cwd/plain"
start "$cwd" plain
wait_row 1 "text"
keys ':w "x y.txt"' Enter
wait_row 24 '"x y.txt" [multibyte,dos] 1/6'
keys ':cd "sub dir"' Enter ':w inner' Enter
wait_row 24 '"inner" [multibyte,dos] 1/6'
# An absolute name too, on a drive of the folder's own so that the message
# naming it fits the row however long the scratch folder's path is.  (Wine
# names a folder by the drive that reaches it, so the drive goes with the
# session: the later ones compare names under Z:.)
ln -s "$cwd/sub dir" "$WINEPREFIX/dosdevices/q:"
keys ':w "Q:\abs name.txt"' Enter
wait_row 24 '"Q:\abs name.txt" [multibyte,dos] 1/6'
# A command's quotes are its own.
keys ':r !echo "q  w"' Enter
wait_row 2 '"q  w"'
keys ':q!' Enter
wait_status 0
rm "$WINEPREFIX/dosdevices/q:"
for f in "x y.txt" "sub dir/inner" "sub dir/abs name.txt"; do same_bytes "$cwd/$f" 'text\r\n'; done

# A name with the command interpreter's syntax is one word of a command:
# nothing in it runs.  (A "%" of a name goes to cmd.exe as ^% outside the
# quotes; Wine's cmd keeps that caret, where cmd.exe takes it away, so it is
# not tried here.)
printf 'amp\r\n' >"$cwd/a&mkdir INJ1&b(c)^d"
start "$cwd" 'a&mkdir INJ1&b(c)^d'
wait_row 1 "amp"
keys ':r !type %' Enter
wait_row 2 "amp"
keys ':q!' Enter
wait_status 0
[ ! -e "$cwd/INJ1" ] || fail "a name ran a command"

# Code page 0 is the system's ANSI code page, accepted from the command line
# and by set; the bytes of a file come back as they were.
printf 'caf\351\r\n' >"$cwd/ansi"
start "$cwd" -s cp=0 ansi
wait_row 24 '"ansi" [multibyte,dos] 1/6'
keys ':set codepage=1252' Enter ':set codepage=0' Enter
wait_row 24 ':set codepage=0'
keys ':set all' Enter
for _ in $(seq 50); do tm capture-pane -p -t qom | grep -q 'codepage=0' && break; sleep 0.1; done
tm capture-pane -p -t qom | grep -q 'codepage=0' || fail "codepage is not 0"
keys Enter Enter ':w! ansi2' Enter ':q' Enter
wait_status 0
cmp -s "$cwd/ansi" "$cwd/ansi2" || fail "code page 0 did not write the bytes back"

# Code page 932 spells some characters two ways and writes only the one it
# prefers, and a lone LF of a CR LF file comes back as CR LF: a write over
# such a file waits for !, and until then the file stays as it was.
printf 'a\207\220\r\n' >"$cwd/twice"
start "$cwd" -s cp=932 twice
wait_row 24 '"twice" [multibyte,dos] 1/4'
keys 'Ax' Escape 'ZZ'
wait_row 24 '"twice" had second spellings that are not kept: use ! to write anyway'
same_bytes "$cwd/twice" 'a\207\220\r\n'
keys ':wq!' Enter
wait_status 0
same_bytes "$cwd/twice" 'a\201\340x\r\n'
printf 'a\r\nb\nc\r\n' >"$cwd/lone"
start "$cwd" lone
wait_row 24 '"lone" [multibyte,dos] 3/8'
keys ':w' Enter
wait_row 24 '"lone" had 1 line ended by LF alone, not CR LF: use ! to write anyway'
keys ':q!' Enter
wait_status 0
same_bytes "$cwd/lone" 'a\r\nb\nc\r\n'

# Two names of one file are one buffer: letters in either case, either
# slash, and the absolute name, for a file that is there and one that is not
# yet.  A name of another file opens a second window (row 12 becomes the
# first window's status row).
mkdir -p "$cwd/same"
printf 'ten\r\n' >"$cwd/same/ten.txt"
for first in same/ten.txt same/new.txt; do
    start "$cwd" $first
    wait_row 12 "~"
    upper=$(printf '%s' "$first" | tr a-z A-Z)
    for name in "$upper" "$(printf '%s' "$first" | tr / '\\')" "$(windows_path "$cwd/$first")"; do
        keys ":buffer $name" Enter
    done
    keys ':w! same/written' Enter
    wait_row 24 '"same/written" [multibyte,dos] '"$([ $first = same/ten.txt ] && echo 1/5 || echo 0/0)"
    [ "$(row 12)" = "~" ] || fail "$first under another name opened a second window"
    keys ':buffer same/other.txt' Enter
    for _ in $(seq 50); do [ "$(row 12)" != "~" ] && break; sleep 0.1; done
    [ "$(row 12)" != "~" ] || fail "another file opened no window"
    keys ':q!' Enter
    wait_status 0
done

# Paths longer than 260 characters: a file edited and written by its
# relative name and by its absolute one ("%" brings it, and the same name
# typed whole in its \\?\ form is written whole), and a help file that deep.
deep=$(printf 'folder-of-some-length-%s' 0123456789012345678901234567890123456789)
long=$deep/$deep/$deep/$deep/$deep
mkdir -p "$cwd/$long"
[ ${#long} -gt 260 ] || fail "the long path is not long"
printf 'far\r\n' >"$cwd/$long/f.txt"
start "$cwd" "$long/f.txt"
wait_row 1 "far"
keys 'Aaway' Escape ':w %.new' Enter
for _ in $(seq 100); do [ -s "$cwd/$long/f.txt.new" ] && break; sleep 0.1; done
keys ':wq' Enter
wait_status 0
same_bytes "$cwd/$long/f.txt" 'faraway\r\n'
same_bytes "$cwd/$long/f.txt.new" 'faraway\r\n'
start "$cwd" "$(windows_path "$cwd/$long/f.txt")"
wait_row 1 "faraway"
keys 'x' ':w %.abs' Enter
for _ in $(seq 100); do [ -s "$cwd/$long/f.txt.abs" ] && break; sleep 0.1; done
keys ":w \\\\?\\$(windows_path "$cwd/$long/f.txt").typed" Enter
for _ in $(seq 100); do [ -s "$cwd/$long/f.txt.typed" ] && break; sleep 0.1; done
keys ':q!' Enter
wait_status 0
same_bytes "$cwd/$long/f.txt.abs" 'araway\r\n'
same_bytes "$cwd/$long/f.txt.typed" 'araway\r\n'

# Wine cannot start a program from that deep, so the help file's path is
# given as the setting.
cp "$(dirname "${BASH_SOURCE[0]}")/../../docs/qom.hlp" "$cwd/$long/qom.hlp"
printf 'near\r\n' >"$cwd/near"
start "$cwd" -s "hf=$(windows_path "$cwd/$long/qom.hlp")" near
wait_row 1 "near"
keys ':help' Enter
for _ in $(seq 100); do tm capture-pane -p -t qom | grep -q '^QOM HELP' && break; sleep 0.1; done
tm capture-pane -p -t qom | grep -q '^QOM HELP' || fail "no help from a deep folder"
keys ':q!' Enter ':q!' Enter
wait_status 0

# What a crash left under the editor's own temporary names, beside the file
# named and in the home directory, goes at the start once its writer (here
# a process number the system never gives) has ended; a copy and a name of
# another form stay.
home=$(ls -d "$WINEPREFIX"/drive_c/users/*/ | grep -v /Public/ | head -n 1)
printf 'text\r\n' >"$cwd/lo.txt"
printf 'partial\r\n' >"$cwd/.lo.txt.qom4000000000-1~"
printf 'partial\r\n' >"${home}.lo.txt.qom4000000000-2~"
printf 'copy\r\n' >"${home}lo.txt.\$\$\$"
printf 'other\r\n' >"$cwd/.lo.txt.qom12~"
start "$cwd" lo.txt
wait_row 1 "text"
keys ':q' Enter
wait_status 0
[ -e "$cwd/.lo.txt.qom4000000000-1~" ] && fail "the leftover beside the file stayed"
[ -e "${home}.lo.txt.qom4000000000-2~" ] && fail "the leftover in the home directory stayed"
[ -e "${home}lo.txt.\$\$\$" ] && [ -e "$cwd/.lo.txt.qom12~" ] || fail "a name of another form went"
rm -f "${home}lo.txt.\$\$\$"

echo "wine_files $exe: passed"
