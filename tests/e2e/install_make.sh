#!/usr/bin/env bash
# make install: the program, the help file and the manual page land under
# PREFIX, and the installed program (or a copy of it anywhere) finds the
# help there and the manual page reads; with DESTDIR the files are only
# staged, and the staged program looks for its help under PREFIX still.
# A prefix given to cmake --install alone is warned of.
# Usage: install_make.sh  (builds into a scratch folder; needs make, cmake,
# ninja, tmux and man)
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
for tool in make cmake ninja tmux man; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 1; }
done
label=install-make
tries=100
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

version=$(sed -n 's/^project(qom VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
banner="qom $version for POSIX terminals"
build=$work/build

same_file() { # installed, source
    cmp -s "$1" "$2" || fail "$1 is not a copy of $2"
}

# Runs the program in the pane, sees its help (the installed text, unless
# missing) and leaves it with :q.
help_and_quit() { # program, help path, [missing]
    start_pane "$work" "HOME=$work '$1'" 120 25
    wait_text "No File ["
    check_help "$2" "${3:-}"
    [ -n "${3:-}" ] || wait_text "QOM HELP"
    tm send-keys -t qom ':q' Enter
    wait_status 0
}

# Installed for real under a prefix of the test's own.
prefix=$work/prefix
make -C "$root" install BUILD="$build" PREFIX="$prefix" >"$work/make.log" 2>&1 || {
    cat "$work/make.log"
    fail "make install PREFIX=$prefix failed"
}
[ -x "$prefix/bin/qom" ] || fail "no $prefix/bin/qom"
same_file "$prefix/share/qom/qom.hlp" "$root/docs/qom.hlp"
same_file "$prefix/share/man/man1/qom.1" "$root/docs/qom.1"
[ "$("$prefix/bin/qom" --version)" = "$banner" ] || fail "$prefix/bin/qom --version: [$("$prefix/bin/qom" --version)]"
[ "$(man -M "$prefix/share/man" -w qom)" = "$prefix/share/man/man1/qom.1" ] || fail "man does not find qom under $prefix"
MANWIDTH=80 man -M "$prefix/share/man" qom 2>&1 | grep -q "qom - a modal screen editor" || fail "man qom does not read"
help_and_quit "$prefix/bin/qom" "$prefix/share/qom/qom.hlp"
# The help's place is fixed when built: a copy of the program elsewhere finds it too.
mkdir "$work/elsewhere"
cp "$prefix/bin/qom" "$work/elsewhere/qom"
help_and_quit "$work/elsewhere/qom" "$prefix/share/qom/qom.hlp"

# Staged under DESTDIR for a prefix that is not there: nothing lands in the
# prefix itself, and the staged program names the prefix's help file.
far=/opt/qom-install-test-$$
[ -e "$far" ] && fail "$far is there already"
stage=$work/stage
make -C "$root" install BUILD="$build" PREFIX="$far" DESTDIR="$stage" >"$work/make.log" 2>&1 || {
    cat "$work/make.log"
    fail "make install PREFIX=$far DESTDIR=$stage failed"
}
[ -e "$far" ] && fail "make install with DESTDIR wrote into $far"
[ -x "$stage$far/bin/qom" ] || fail "no $stage$far/bin/qom"
same_file "$stage$far/share/qom/qom.hlp" "$root/docs/qom.hlp"
same_file "$stage$far/share/man/man1/qom.1" "$root/docs/qom.1"
help_and_quit "$stage$far/bin/qom" "$far/share/qom/qom.hlp" missing

# cmake --install to another prefix puts the files where the program will
# not look: it says so.
cmake --install "$build" --prefix "$work/other" >"$work/install.log" 2>&1 || fail "cmake --install --prefix failed"
grep -q "qom looks for its help file in $far/share/qom" "$work/install.log" ||
    fail "no warning of the prefix the program looks in: $(cat "$work/install.log")"
[ -f "$work/other/share/qom/qom.hlp" ] || fail "cmake --install --prefix did not install"
echo "install-make: passed"
