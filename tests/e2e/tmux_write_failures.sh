#!/usr/bin/env bash
# A write that cannot finish, in the real program: a file system with no
# space left, one with no inode left for a new file, and a file-size limit.
# Each time the message names the cause, the file on the disk stays byte for
# byte as it was with nothing left beside it and no preserve copy made, the
# buffer stays modified (a plain quit is refused, ZZ and :wq stay) and the
# editor goes on; once there is room (the file system made larger) the same
# write succeeds.  The small file systems need the superuser and tmpfs:
# without them only the size limit is tried.  A folder that takes no new
# file (for a user other than the superuser) still lets its file be written,
# in place.  A read-only file system (when one can be mounted) and a
# preserve copy over the size limit are told by their causes too.
# Usage: tmux_write_failures.sh path/to/qom
set -u
prog=$(readlink -f "${1:?usage: $0 path/to/qom}")
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
label=write_failures
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

mounts=()
unmount_all() {
    tm kill-server 2>/dev/null
    for m in "${mounts[@]}"; do umount -l "$m" 2>/dev/null; done # lazily: qom may still be ending
    e2e_cleanup
}
trap unmount_all EXIT

# Lines of "line NNNNN ..." making at least $2 bytes, in the file $1.
lines_of() { # file, bytes
    awk -v want="$2" 'BEGIN { n = 0; size = 0
        while (size < want) { s = sprintf("line %05d of the text file", ++n); print s; size += length(s) + 1 } }' >"$1"
}

# The text of $1 with every "line" made longer, as the substitution below does.
grown() { sed 's/line/LINE-CHANGED-XXXXXXXXXXXXXXXXXXXXXXX/g' "$1"; }

# In the folder $1, opens f.txt, makes every line longer, and writes it:
# the write fails with the cause $2 and leaves f.txt as it was.
failing_write() { # folder, cause, setting before the program (shell text)
    cp "$1/f.txt" "$work/before"
    local listing
    listing=$(ls -A "$1")
    start_pane "$1" "${3:-true}; HOME='$work/home' '$prog' f.txt"
    wait_row 1 "line 00001 of the text file"
    tm send-keys -t qom -l ':%s/line/LINE-CHANGED-XXXXXXXXXXXXXXXXXXXXXXX/'
    tm send-keys -t qom Enter
    wait_row 25 "$(wc -l <"$work/before") substitutions"
    tm send-keys -t qom ':w' Enter
    wait_row 25 "\"f.txt\" $2"
    cmp -s "$work/before" "$1/f.txt" || fail "$1/f.txt changed on the failed write"
    [ "$(ls -A "$1")" = "$listing" ] || fail "left beside it: $(ls -A "$1")"
    tm send-keys -t qom ':q' Enter
    wait_row 25 "Some buffers not written (use ! to override)"
    tm send-keys -t qom ZZ
    wait_row 25 "\"f.txt\" $2"
    tm send-keys -t qom ':q' Enter
    wait_row 25 "Some buffers not written (use ! to override)"
    tm send-keys -t qom ':wq' Enter
    wait_row 25 "\"f.txt\" $2"
    [ -f "$work/status" ] && fail "qom ended after a failed write"
    # Replacing the file whole needs no preserve copy first.
    [ -z "$(ls -A "$work/home")" ] && [ -d "$work/home" ] || fail "a preserve copy was made: $(ls -A "$work/home")"
    cmp -s "$work/before" "$1/f.txt" || fail "$1/f.txt changed on ZZ"
}

# With room made, the same write goes through and :q leaves.
write_with_room() { # folder
    tm send-keys -t qom ':w' Enter
    wait_row 25 "\"f.txt\" [multibyte,unix] $(wc -l <"$work/before")/$(grown "$work/before" | wc -c)"
    grown "$work/before" | cmp -s - "$1/f.txt" || fail "$1/f.txt does not hold the new text"
    tm send-keys -t qom ':q' Enter
    wait_status 0
}

mkdir "$work/home" "$work/limit"

# 150 KB at most per file: 130,000 bytes grow to 291,250.
lines_of "$work/limit/f.txt" 130000
failing_write "$work/limit" "File too large" "ulimit -f 150"
tm send-keys -t qom ':q!' Enter
wait_status 0
cmp -s "$work/before" "$work/limit/f.txt" || fail "the limited file changed"

# 64 KB in all: the old 21,000 bytes and 20 KB of filler leave too little
# for the new 44,250 beside them.
mkdir "$work/full"
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=64k tmpfs "$work/full" 2>/dev/null; then
    mounts+=("$work/full")
    lines_of "$work/full/f.txt" 21000
    head -c 20480 /dev/zero >"$work/full/filler"
    failing_write "$work/full" "No space left on device"
    mount -o remount,size=256k "$work/full"
    write_with_room "$work/full"

    # Room for the text but no inode for a new file: writing in place would
    # empty the file first, then fail for want of space.
    mkdir "$work/inodes"
    mount -t tmpfs -o size=64k,nr_inodes=3 tmpfs "$work/inodes"
    mounts+=("$work/inodes")
    lines_of "$work/inodes/f.txt" 21000
    head -c 28672 /dev/zero >"$work/inodes/filler"
    failing_write "$work/inodes" "No space left on device"
    mount -o remount,size=256k,nr_inodes=100 "$work/inodes"
    write_with_room "$work/inodes"

    # A file of two names is written in place: failing part way, the write
    # names the copy that holds the text, and once there is room a plain :w
    # writes it, since what the failure left in the file is the editor's own.
    mkdir "$work/inplace" "$work/inplace-home"
    mount -t tmpfs -o size=64k tmpfs "$work/inplace"
    mounts+=("$work/inplace")
    lines_of "$work/inplace/f.txt" 21000
    ln "$work/inplace/f.txt" "$work/inplace/g.txt"
    head -c 32768 /dev/zero >"$work/inplace/filler"
    cp "$work/inplace/f.txt" "$work/before"
    start_pane "$work/inplace" "HOME='$work/inplace-home' '$prog' f.txt" 200
    wait_row 1 "line 00001 of the text file"
    tm send-keys -t qom -l ':%s/line/LINE-CHANGED-XXXXXXXXXXXXXXXXXXXXXXX/'
    tm send-keys -t qom Enter
    wait_row 25 "$(wc -l <"$work/before") substitutions"
    tm send-keys -t qom ':w' Enter
    wait_row 25 "\"f.txt\" No space left on device; the text is safe in $work/inplace-home/f.txt.\$\$\$"
    mount -o remount,size=256k "$work/inplace"
    write_with_room "$work/inplace"
    cmp -s "$work/inplace/f.txt" "$work/inplace/g.txt" || fail "the second name lost the file written in place"
else
    echo "write_failures: no small tmpfs (needs the superuser); the full file systems are not tried"
fi

# A folder its user may not write in, holding a file of theirs they may:
# written in place, the same file.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
    mkdir -p "$work/shut/home"
    lines_of "$work/shut/f.txt" 1000
    chown -R 65534:65534 "$work/shut"
    chmod 555 "$work/shut"
    chmod 755 "$work"
    inode=$(stat -c %i "$work/shut/f.txt")
    cp "$work/shut/f.txt" "$work/before"
    start_pane "$work/shut" "setpriv --reuid=65534 --regid=65534 --clear-groups env HOME='$work/shut/home' '$prog' f.txt"
    wait_row 1 "line 00001 of the text file"
    tm send-keys -t qom -l ':%s/line/LINE-CHANGED-XXXXXXXXXXXXXXXXXXXXXXX/'
    tm send-keys -t qom Enter
    wait_row 25 "$(wc -l <"$work/before") substitutions"
    write_with_room "$work/shut"
    [ "$(stat -c %i "$work/shut/f.txt")" = "$inode" ] || fail "the file in the shut folder was replaced"
    chmod 755 "$work/shut"
fi
# A file system mounted read-only says so when the write is forced: the
# system's cause, not a guess from the permission bits.
mkdir "$work/ro" "$work/ro-home"
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=64k tmpfs "$work/ro" 2>/dev/null; then
    mounts+=("$work/ro")
    lines_of "$work/ro/f.txt" 1000
    cp "$work/ro/f.txt" "$work/before"
    if mount -o remount,ro "$work/ro" 2>/dev/null; then
        start_pane "$work/ro" "HOME='$work/ro-home' '$prog' f.txt"
        wait_row 1 "line 00001 of the text file"
        tm send-keys -t qom 'x:w!' Enter
        wait_row 25 '"f.txt" Read-only file system'
        cmp -s "$work/before" "$work/ro/f.txt" || fail "the file on the read-only file system changed"
        tm send-keys -t qom ':q!' Enter
        wait_status 0
    else
        echo "write_failures: the tmpfs cannot be made read-only; a read-only file system is not tried"
    fi
else
    echo "write_failures: no tmpfs to mount (needs the superuser); a read-only file system is not tried"
fi

# A preserve copy over the file-size limit names the cause, and leaves no
# part of itself anywhere: the copy, in UTF-16, takes twice the 60,000 bytes
# of the text, which is under the limit of 100 KB.
mkdir -p "$work/copy/home" "$work/copy/tmp"
lines_of "$work/copy/f.txt" 60000
start_pane "$work/copy" "ulimit -f 100; HOME='$work/copy/home' TMPDIR='$work/copy/tmp' '$prog' f.txt" 120
wait_row 1 "line 00001 of the text file"
tm send-keys -t qom 'x:preserve' Enter
wait_row 25 "Error writing preserve file $work/copy/home/f.txt.\$\$\$: File too large"
[ -z "$(ls -A "$work/copy/home" "$work/copy/tmp" | grep -v ':$' | grep .)" ] ||
    fail "a part of the copy was left: $(ls -A "$work/copy/home" "$work/copy/tmp")"
tm send-keys -t qom ':q!' Enter
wait_status 0
echo "write_failures: passed"
