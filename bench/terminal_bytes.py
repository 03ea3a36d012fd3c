#!/usr/bin/env python3
"""Counts the bytes qom writes to a real terminal (a pseudo-terminal of
80x25) while it pages and scrolls through a large file.

    bench/terminal_bytes.py path/to/qom [lines]

Prints bytes per page for ^F and ^B, per line for j past the window's end
and for ^E, and the bytes of the first full screen for comparison; then
what a key costs typed alone (the program has drawn before the next one
comes) and typed ahead (the keys arrive together, as when pasted): j inside
the window, j past its end and characters typed in insert mode."""
import fcntl
import os
import pty
import select
import struct
import sys
import tempfile
import termios
import time


def drain(fd, quiet=0.15):
    """Reads until the program has been silent for `quiet` seconds."""
    total = 0
    while True:
        ready, _, _ = select.select([fd], [], [], quiet)
        if not ready:
            return total
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            return total
        if not chunk:
            return total
        total += len(chunk)


def measure(fd, keys, repeat):
    total = 0
    for _ in range(repeat):
        os.write(fd, keys)
        total += drain(fd, 0.03)
    return total / repeat


def alone(fd, keys, repeat):
    """Each key written once the program is quiet again: bytes per key."""
    total = 0
    for _ in range(repeat):
        for k in keys:
            os.write(fd, bytes([k]))
            total += drain(fd, 0.03)
    return total / (len(keys) * repeat)


def ahead(fd, keys, repeat):
    """The keys written at once, repeat times over: bytes per key."""
    os.write(fd, keys * repeat)
    return drain(fd, 0.3) / (len(keys) * repeat)


def main():
    prog = sys.argv[1] if len(sys.argv) > 1 else "build/qom"
    lines = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    work = tempfile.mkdtemp()
    path = os.path.join(work, "big.txt")
    with open(path, "w") as f:
        for i in range(lines):
            f.write("line %d of the benchmark file, with some more text to fill it\n" % (i + 1))
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm"
        os.environ["HOME"] = work
        os.execv(prog, [prog, path])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    start = time.time()
    first = drain(fd, 1.0)
    print("qom: %d-line file in an 80x25 terminal" % lines)
    print("  first screen            %7d bytes (%.2f s)" % (first, time.time() - start))
    print("  ^F one page             %7.0f bytes a page" % measure(fd, b"\x06", 200))
    print("  ^B one page             %7.0f bytes a page" % measure(fd, b"\x02", 100))
    os.write(fd, b"H")
    drain(fd)
    os.write(fd, b"22j")  # to the last line shown
    drain(fd)
    print("  j past the bottom       %7.0f bytes a line" % measure(fd, b"j", 300))
    print("  ^E one line             %7.0f bytes a line" % measure(fd, b"\x05", 300))
    print("  typed alone / typed ahead, bytes a key:")
    for title, setup, key, repeat in (
            ("j inside the window", b"1GH", b"j", 20),
            ("j past the bottom", b"1GL", b"j", 300),
            ("characters on a new line", b"1Go", b"x", 50),
            ("lines pasted in insert mode", b"1GO", b"a line of text\r", 20)):
        counts = []
        for typed in (alone, ahead):
            os.write(fd, setup)
            drain(fd)
            counts.append(typed(fd, key, repeat))
            os.write(fd, b"\x1b")
            drain(fd)
        print("  %-25s %7.1f / %5.1f" % (title, counts[0], counts[1]))
    os.write(fd, b":q!\r")
    drain(fd)
    os.waitpid(pid, 0)


if __name__ == "__main__":
    main()
