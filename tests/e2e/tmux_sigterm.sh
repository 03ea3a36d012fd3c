#!/usr/bin/env bash
# SIGTERM ends a running qom like the closing of its console: status 0, and
# the terminal as it was before: the shell's screen back, line editing and
# echo on again.
# Usage: tmux_sigterm.sh path/to/qom
set -u
prog=$(readlink -f "${1:?usage: $0 path/to/qom}")
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
label=sigterm
tries=100
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

marker="shell screen before qom"
cat >"$work/run.sh" <<WRAPPER
cd "$work"
export HOME="$work"
echo "$marker"
stty -a >"$work/stty.before"
sh -c 'echo \$\$ >"\$0"; exec "\$1"' "$work/pid" "$prog"
echo \$? >"$work/status.tmp"
stty -a >"$work/stty.after"
mv "$work/status.tmp" "$work/status"
exec sleep 60
WRAPPER
tm new-session -d -s qom -x 80 -y 25 "sh $work/run.sh"

# Wait until qom has drawn its first screen on the alternate screen.
started=
for _ in $(seq 100); do
    if [ -s "$work/pid" ] && [ "$(tm display -p -t qom '#{alternate_on}')" = 1 ] &&
        tm capture-pane -p -t qom | grep -q 'No File'; then
        started=yes
        break
    fi
    sleep 0.1
done
[ -n "$started" ] || fail "qom did not show its screen within 10 seconds"

kill -TERM "$(cat "$work/pid")"
wait_status 0

[ "$(tm display -p -t qom '#{alternate_on}')" = 0 ] || fail "the alternate screen is still on"
tm capture-pane -p -t qom | grep -qF "$marker" || fail "the shell's screen did not come back"
for mode in icanon echo; do
    grep -Eq "(^| )$mode( |\$)" "$work/stty.after" || fail "stty shows -$mode after qom ended"
done
cmp -s "$work/stty.before" "$work/stty.after" || fail "the terminal modes differ from before: $(diff "$work/stty.before" "$work/stty.after")"
echo "sigterm: passed"
