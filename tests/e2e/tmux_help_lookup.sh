#!/usr/bin/env bash
# Where the program finds its help file: beside itself when one lies there
# (the build tree, a copy put there on purpose, a program reached through a
# link as the alternatives system links vi), else where the build installs
# it, QOM_HELP_DIR, which "No help file" names when it is missing too.
# Usage: QOM_HELP_DIR=/usr/local/share/qom tmux_help_lookup.sh path/to/qom
set -u
prog=$(readlink -f "${1:?usage: $0 path/to/qom}")
installed="${QOM_HELP_DIR:?QOM_HELP_DIR names where the build installs the help}/qom.hlp"
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
label=help-lookup
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

run() { # program
    start_pane "$work" "HOME=$work '$1'" 120 25
    wait_text "No File ["
}

# The build tree's program and its help file beside it.
[ -f "$(dirname "$prog")/qom.hlp" ] || fail "no help file beside $prog"
run "$prog"
check_help "$(dirname "$prog")/qom.hlp"
wait_text "QOM HELP"

# A copy alone: the installed help, whether or not it is there.
mkdir "$work/bin" "$work/links"
cp "$prog" "$work/bin/qom"
run "$work/bin/qom"
if [ -f "$installed" ]; then check_help "$installed"; else check_help "$installed" missing; fi

# A help file put beside the copy wins, also for a link to the copy.
printf 'the help beside the copy\n' >"$work/bin/qom.hlp"
ln -s "$work/bin/qom" "$work/links/vi"
for program in "$work/bin/qom" "$work/links/vi"; do
    run "$program"
    check_help "$work/bin/qom.hlp"
    wait_text "the help beside the copy"
done
echo "help lookup: passed"
