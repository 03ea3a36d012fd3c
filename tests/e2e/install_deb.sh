#!/usr/bin/env bash
# The Debian package, built by scripts/package.sh: its files and fields,
# the program linked to the system's C++ runtime, and an install into a
# scratch root (dpkg --root, its scripts run outside a chroot) that offers
# qom as "editor" and "vi" below the system's own, and a removal that takes
# them back.  Then the installed system is seen as a user sees it: in a
# mount namespace of its own the scratch root's /usr and alternatives lie
# over the real ones, and there "vi" runs qom, which finds its help in
# /usr/share/qom and its manual page; the real system is left alone.
# Usage: install_deb.sh  (as root; needs dpkg-dev, tmux, man and unshare)
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
for tool in dpkg-deb dpkg-shlibdeps update-alternatives objdump tmux man unshare; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 1; }
done
label=install-deb
tries=100
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

version=$(sed -n 's/^project(qom VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
banner="qom $version for POSIX terminals"
priority=10

deb=$("$root/scripts/package.sh" 2>"$work/package.log") || {
    cat "$work/package.log"
    fail "scripts/package.sh failed"
}
deb="$root/$deb"
[ -f "$deb" ] || fail "scripts/package.sh made no $deb"
[ "$(basename "$deb")" = "qom_${version}_$(dpkg --print-architecture).deb" ] || fail "the package is named $(basename "$deb")"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = qom ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), expected $version"
for library in libc6 libstdc++6 libtinfo6; do
    [[ "$(field Depends)" == *"$library "* ]] || fail "Depends: $(field Depends) lacks $library"
done
dpkg-deb -c "$deb" | awk '{ print $6 }' >"$work/files"
for f in ./usr/bin/qom ./usr/share/qom/qom.hlp ./usr/share/man/man1/qom.1.gz; do
    grep -qx "$f" "$work/files" || fail "the package has no $f: $(cat "$work/files")"
done

# Installed into the scratch root; the system's own alternatives stay as they are.
update-alternatives --query vi >"$work/vi.before" 2>&1
update-alternatives --query editor >"$work/editor.before" 2>&1
scratch=$work/root
mkdir -p "$scratch/var/lib/dpkg/info" "$scratch/var/lib/dpkg/updates"
touch "$scratch/var/lib/dpkg/status"
dpkg_root() { dpkg --root="$scratch" --force-not-root --force-script-chrootless --force-depends "$@" >>"$work/dpkg.log" 2>&1; }
dpkg_root -i "$deb" || { cat "$work/dpkg.log"; fail "dpkg --root -i failed"; }
program=$scratch/usr/bin/qom
cmp -s "$scratch/usr/share/qom/qom.hlp" "$root/docs/qom.hlp" || fail "the installed help is not docs/qom.hlp"
zcat "$scratch/usr/share/man/man1/qom.1.gz" | cmp -s - "$root/docs/qom.1" || fail "the installed manual page is not docs/qom.1"
objdump -p "$program" | grep -q 'NEEDED *libstdc++\.so' || fail "the program does not use the shared libstdc++"
[ "$("$program" --version)" = "$banner" ] || fail "$program --version: [$("$program" --version)]"

for name in editor vi; do
    update-alternatives --root "$scratch" --query "$name" >"$work/$name.query" 2>&1 ||
        fail "no $name alternative in the scratch root: $(cat "$work/$name.query")"
    grep -qx "Value: /usr/bin/qom" "$work/$name.query" || fail "$name is not qom: $(cat "$work/$name.query")"
    grep -qx "Priority: $priority" "$work/$name.query" || fail "$name's priority is not $priority: $(cat "$work/$name.query")"
    # Below every vi and editor the system offers besides (but ed, the last
    # resort, whose priority is below 0).
    lowest=$(update-alternatives --query "$name" 2>/dev/null | sed -n 's/^Priority: //p' | sort -n | awk '$1 > 0' | head -1)
    [ -z "$lowest" ] || [ "$priority" -lt "$lowest" ] || fail "$name's priority $priority is not below the system's $lowest"
done

# The scratch root seen as the system: vi is qom, its help and manual page there.
inside=$work/inside.sh
cat >"$inside" <<INSIDE
mount -t overlay overlay -o lowerdir="$scratch/usr:/usr" /usr &&
    mount -t overlay overlay -o lowerdir="$scratch/etc/alternatives:/etc/alternatives" /etc/alternatives || exit 97
cd "$work" && export HOME="$work"
case \$1 in
version) vi --version ;;
manual) man -w vi && man -w qom && MANWIDTH=80 man vi 2>&1 | grep -c "qom - a modal screen editor" ;;
edit) exec vi ;;
esac
INSIDE
[ "$(unshare --mount sh "$inside" version)" = "$banner" ] ||
    fail "vi --version in the installed system: [$(unshare --mount sh "$inside" version 2>&1)]"
expected=$(printf '%s\n' /usr/share/man/man1/qom.1.gz /usr/share/man/man1/qom.1.gz 1)
[ "$(unshare --mount sh "$inside" manual)" = "$expected" ] ||
    fail "the manual pages of vi and qom: [$(unshare --mount sh "$inside" manual 2>&1)]"
start_pane "$work" "unshare --mount sh '$inside' edit" 120 25
wait_text "No File ["
check_help /usr/share/qom/qom.hlp
wait_text "QOM HELP"
tm send-keys -t qom ':q' Enter
wait_status 0
for name in editor vi; do
    update-alternatives --query "$name" 2>&1 | cmp -s - "$work/$name.before" || fail "the system's $name alternative changed"
done

# Removed: the files and both alternatives go.
dpkg_root -r qom || { cat "$work/dpkg.log"; fail "dpkg --root -r failed"; }
[ -e "$program" ] && fail "$program is still there after the removal"
for name in editor vi; do
    update-alternatives --root "$scratch" --query "$name" >/dev/null 2>&1 && fail "the $name alternative is still there"
done
echo "install-deb: passed"
