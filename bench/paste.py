#!/usr/bin/env python3
"""Times a paste into insert mode through a real terminal (a pseudo-terminal
of 80x25): 5,000 indented lines in the terminal's paste brackets, with
"autoindent" on, from the first byte written until the file is written back;
and says whether it came back byte for byte.

    bench/paste.py path/to/qom [lines]"""
import fcntl
import os
import pty
import select
import struct
import sys
import tempfile
import termios
import time


def drain(fd, quiet):
    """Reads until the program has been silent for `quiet` seconds."""
    while True:
        ready, _, _ = select.select([fd], [], [], quiet)
        if not ready:
            return
        try:
            if not os.read(fd, 65536):
                return
        except OSError:
            return


def write_all(fd, data):
    """Writes while reading what the program draws, so neither side blocks."""
    while data:
        _, ready, _ = select.select([fd], [fd], [], 1.0)
        if ready:
            data = data[os.write(fd, data[:4096]):]
        else:
            try:
                os.read(fd, 65536)
            except OSError:
                return


def main():
    prog = sys.argv[1] if len(sys.argv) > 1 else "build/qom"
    lines = int(sys.argv[2]) if len(sys.argv) > 2 else 5000
    work = tempfile.mkdtemp()
    out = os.path.join(work, "out.txt")
    text = "".join("\t" * (i % 4) + "    line %d of the pasted text {\n" % (i + 1) for i in range(lines))
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm"
        os.environ["HOME"] = work
        os.execv(prog, [prog, "-s", "autoindent", "-s", "format=unix", out])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    drain(fd, 0.5)
    os.write(fd, b"i")
    drain(fd, 0.1)
    pasted = b"\x1b[200~" + text[:-1].replace("\n", "\r").encode() + b"\x1b[201~"
    start = time.time()
    write_all(fd, pasted + b"\x1b:wq\r")
    try:
        while os.read(fd, 65536):
            pass
    except OSError:
        pass
    os.waitpid(pid, 0)
    seconds = time.time() - start
    with open(out) as f:
        same = f.read() == text
    print("qom: %d lines pasted into insert mode with autoindent: %.2f s, %s" %
          (lines, seconds, "written back as pasted" if same else "NOT as pasted"))


if __name__ == "__main__":
    main()
