#!/usr/bin/env bash
# Control characters in a file never reach the terminal as themselves, with
# "cchars" on either: an operating system command there would retitle the
# terminal, a status request would make it type a reply into the editor, a
# shift-out would turn the text after it into line-drawing characters.
# Usage: tmux_control_chars.sh path/to/qom
set -u
prog=$(readlink -f "${1:?usage: $0 path/to/qom}")
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
label=control_chars
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

printf 'A\033]2;EVIL\007\n\033[6n\n\033P1$r\033\\\016after\n\302\233c\n' >"$work/f"
cp "$work/f" "$work/f.orig"
start_pane "$work" "HOME=$work LANG=C.UTF-8 '$prog' f" 40 8
title=$(tm display -p -t qom '#{pane_title}')
wait_row 1 "A^[]2;EVIL^G"
tm send-keys -t qom ':set cchars' Enter
wait_row 1 "A←]2;EVIL•"
wait_row 2 "←[6n"
wait_row 3 "←P1\$r←\\♫after"
wait_row 4 '\009Bc'
sleep 0.5
[ "$(tm display -p -t qom '#{pane_title}')" = "$title" ] || fail "the pane's title became [$(tm display -p -t qom '#{pane_title}')]"
# A reply typed into the editor would have changed the text, and :q would
# refuse to leave it.
tm send-keys -t qom ':q' Enter
wait_status 0
cmp -s "$work/f" "$work/f.orig" || fail "the file changed"
echo "control_chars: passed"
