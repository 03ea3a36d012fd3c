#!/usr/bin/env python3
"""Times qom and vim side by side on the same large files and the same keys.

    bench/compare.py [--qom PATH] [--sizes 100000,300000,1000000]
                     [--only NAME[,NAME...]] [--timeout SECONDS]
                     [--repeat N] [--no-vim] [--data DIR] [--long-mb MB]
                     [--esc-pause MS] [--list]

Each operation is a string of keys typed ahead into the editor, which runs in
a pseudo-terminal of 80x25 (TERM=xterm, HOME a scratch directory).  A row
gives the wall time from spawn to exit, the peak resident memory (wait4) and
a check of the file the editor left behind.  vim (when on PATH and without
--no-vim) runs as `vim -u NONE -i NONE -n FILE` with the same keys.  After
the rows, the growth of the time from the smallest to the largest size.

Test files are made once and kept in --data (default build/bench-data).
--list prints the operations' names for --only."""
import fcntl
import marshal
import os
import select
import signal
import struct
import sys
import termios
import time

# The same file runs as the small process that starts the editors (see
# Runner); the modules below only the driver needs.
RUNNER = __name__ == "__main__" and sys.argv[1:] == ["--runner"]
if not RUNNER:
    import argparse
    import hashlib
    import platform
    import random
    import shutil
    import statistics
    import subprocess
    import tempfile

WORDS = [b"alpha", b"beta", b"gamma", b"delta", b"epsilon", b"zeta",
         b"eta", b"theta", b"iota", b"kappa", b"lambda", b"mu"]
SEED = 20240601
ROWS, COLS = 25, 80
ESC = b"\x1b"

# ---------------------------------------------------------------- test files


def text_path(data, lines):
    return os.path.join(data, "words-%d-seed%d.txt" % (lines, SEED))


def long_path(data, mb):
    return os.path.join(data, "one-line-%dMB.txt" % mb)


def publish(path, content):
    """Writes under a temporary name first, so that a run cut short never
    leaves a truncated file that a later run would take for a cached one."""
    tmp = path + ".new"
    with open(tmp, "wb") as f:
        f.write(content)
    os.replace(tmp, path)


def make_text(data, lines):
    path = text_path(data, lines)
    if not os.path.exists(path):
        # One generator per file with the same seed: every smaller file is
        # the start of the larger ones, so rows of different sizes compare.
        rng = random.Random(SEED)
        words = rng.choices(WORDS, k=3 * lines)
        text = [b"line %d %s %s %s\n" % (i + 1, words[3 * i], words[3 * i + 1], words[3 * i + 2])
                for i in range(lines)]
        publish(path, b"".join(text))
    return path


def make_long(data, mb):
    path = long_path(data, mb)
    if not os.path.exists(path):
        unit = b"abcdefghij" * 6 + b"abcdefg "
        size = mb * 1000 * 1000
        body = unit * (size // len(unit) + 1)
        publish(path, body[:size] + b"\n")
    return path


# ---------------------------------------------------------------- operations

class Op:
    def __init__(self, name, title, keys, expect, long):
        self.name, self.title, self.keys, self.expect, self.long = name, title, keys, expect, long


def same(lines):
    return lines


def without_kappa(lines):
    return [l for l in lines if b"kappa" not in l]


def a_to_A(lines):
    return [l.replace(b"a", b"A") for l in lines]


def first_appended(lines):
    return lines + lines[:100000]


TYPED_LINE = b"qwertyuiop"


def typed_at_5(lines):
    return lines[:4] + [TYPED_LINE + b"\n"] * 100 + lines[4:]


def appended_xyz(lines):
    return [lines[0][:-1] + b"xyz\n"] + lines[1:]


OPS = [
    Op("open", "open + :q", b":q\r", same, False),
    Op("wq", ":wq unchanged", b":wq\r", same, False),
    Op("gdel", ":g/kappa/d :wq", b":g/kappa/d\r:wq\r", without_kappa, False),
    Op("subst", ":%s/a/A/g :wq", b":%s/a/A/g\r:wq\r", a_to_A, False),
    Op("search", "/zzzz (fails) :q!", b"/zzzz\r:q!\r", same, False),
    Op("gundo", ":g/kappa/d u :wq", b":g/kappa/d\ru:wq\r", same, False),
    Op("copy", ":1,100000t$ :wq", b":1,100000t$\r:wq\r", first_appended, False),
    Op("yankput", "100000yyGp :wq", b"100000yyGp:wq\r", first_appended, False),
    Op("ddundo", "10000dd u :q!", b"10000ddu:q!\r", same, False),
    Op("insert", "5Gi 100x(10+CR) :wq", b"5Gi" + (TYPED_LINE + b"\r") * 100 + ESC + b":wq\r",
       typed_at_5, False),
    Op("G", "G :q", b"G:q\r", same, False),
    Op("long-open", "open + :q", b":q\r", same, True),
    Op("long-end", "$ :q", b"$:q\r", same, True),
    Op("long-append", "A xyz Esc :wq", b"Axyz" + ESC + b":wq\r", appended_xyz, True),
]

# ---------------------------------------------------------------- one run

class Run:
    def __init__(self, seconds, raw_seconds, rss_kib, status, timed_out):
        self.seconds, self.raw_seconds, self.rss_kib = seconds, raw_seconds, rss_kib
        self.status, self.timed_out = status, timed_out


def editor_env(home):
    env = dict(os.environ)
    # Start-up commands from the environment would make the two editors do
    # different work; the terminal size must come from the pty alone.
    for name in ("QOMINIT", "EXINIT", "VIMINIT", "MYVIMRC", "LINES", "COLUMNS", "TMUX", "STY"):
        env.pop(name, None)
    env["TERM"] = "xterm"
    env["HOME"] = home
    return env


def split_keys(keys, esc_pause):
    """Chunks that each end with an Escape when a pause follows Escape, so
    that the pause falls between the Escape and the next key."""
    if esc_pause <= 0:
        return [keys]
    chunks, start = [], 0
    while True:
        i = keys.find(ESC, start)
        if i < 0:
            break
        chunks.append(keys[start:i + 1])
        start = i + 1
    if start < len(keys):
        chunks.append(keys[start:])
    return chunks


def kill_group(pid):
    try:
        os.killpg(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def run_editor(argv, keys, cwd, home, timeout, esc_pause):
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
    env = editor_env(home)
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        try:
            os.close(master)
            # A session of its own makes the pty its controlling terminal (as
            # in a real terminal: job control, SIGWINCH) and gives one process
            # group to kill on a time-out, children included.
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            for fd in (0, 1, 2):
                os.dup2(slave, fd)
            if slave > 2:
                os.close(slave)
            os.chdir(cwd)
            os.execve(argv[0], argv, env)
        except BaseException as e:
            os.write(2, ("exec %s: %s\n" % (argv[0], e)).encode())
        os._exit(127)
    os.close(slave)
    try:
        return drive(pid, master, start, keys, timeout, esc_pause)
    except BaseException:
        # Interrupted (^C reaches this process too): the editor, in a session
        # of its own, would be left running.
        kill_group(pid)
        try:
            os.wait4(pid, 0)
        except ChildProcessError:
            pass
        raise
    finally:
        os.close(master)


def drive(pid, master, start, keys, timeout, esc_pause):
    """Types the keys, reads the output until the editor has gone, reaps it."""
    os.set_blocking(master, False)
    deadline = start + timeout
    chunks = split_keys(keys, esc_pause)
    chunk, offset = 0, 0
    resume_at = 0.0
    raw_at = None
    eof = False
    timed_out = False
    reaped = None
    next_reap = start
    while not eof:
        now = time.perf_counter()
        if now >= deadline:
            timed_out = True
            break
        if now >= next_reap:
            # Something the editor started may keep the pty open after the
            # editor itself has gone; its exit ends the run all the same.
            next_reap = now + 0.05
            got, status, usage = os.wait4(pid, os.WNOHANG)
            if got:
                reaped = (status, usage)
                break
        if raw_at is None:
            # A terminal in line mode keeps only about 4 KB of typed-ahead
            # input and echoes it; the keys wait until the editor has made
            # it raw.  On Linux the master reports the slave's settings.
            try:
                lflag = termios.tcgetattr(master)[3]
                if not lflag & (termios.ICANON | termios.ECHO):
                    raw_at = now
            except termios.error:
                pass
        writing = raw_at is not None and chunk < len(chunks) and now >= resume_at
        if raw_at is None:
            wait = 0.001
        elif chunk < len(chunks) and not writing:
            wait = max(0.0, resume_at - now)
        else:
            wait = deadline - now
        # Output is read all the time: an editor blocked on a full pty while
        # the driver is blocked writing keys would stop both.
        readable, writable, _ = select.select([master], [master] if writing else [], [], min(wait, 0.05))
        if readable:
            while True:
                try:
                    got = os.read(master, 65536)
                except BlockingIOError:
                    break
                except OSError:  # EIO: every descriptor of the slave is closed
                    eof = True
                    break
                if not got:
                    eof = True
                    break
        if writable and not eof:
            data = chunks[chunk]
            try:
                offset += os.write(master, data[offset:offset + 4096])
            except BlockingIOError:
                pass
            except OSError:
                eof = True
            if offset >= len(data):
                chunk, offset = chunk + 1, 0
                if esc_pause > 0 and data.endswith(ESC):
                    resume_at = time.perf_counter() + esc_pause
    if reaped:
        status, usage = reaped
    elif timed_out:
        kill_group(pid)
        _, status, usage = os.wait4(pid, 0)
    else:
        # The pty can close before the process is gone; the time-out still holds.
        while True:
            got, status, usage = os.wait4(pid, os.WNOHANG)
            if got:
                break
            if time.perf_counter() >= deadline:
                timed_out = True
                kill_group(pid)
                _, status, usage = os.wait4(pid, 0)
                break
            time.sleep(0.001)
    end = time.perf_counter()
    # Anything the editor started and left in its group goes with it.
    kill_group(pid)
    return (end - start, None if raw_at is None else raw_at - start, usage.ru_maxrss,
            os.waitstatus_to_exitcode(status), timed_out)


class Runner:
    """Starts the editors from a second, small Python process.  ru_maxrss
    counts what the process held before exec (fork copies the parent's
    resident pages, exec keeps their high-water mark), so a child forked from
    this driver, which holds whole test files while it checks results, would
    report the driver's size for a small editor."""

    def __init__(self):
        self.proc = subprocess.Popen([sys.executable, "-S", os.path.abspath(__file__), "--runner"],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def run(self, argv, keys, cwd, home, timeout, esc_pause):
        blob = marshal.dumps((argv, keys, cwd, home, timeout, esc_pause))
        self.proc.stdin.write(struct.pack("<I", len(blob)) + blob)
        self.proc.stdin.flush()
        head = self.proc.stdout.read(4)
        if len(head) < 4:
            raise RuntimeError("the runner process ended")
        return Run(*marshal.loads(self.proc.stdout.read(struct.unpack("<I", head)[0])))

    def close(self):
        self.proc.stdin.close()
        self.proc.wait()


def serve():
    inp, out = sys.stdin.buffer, sys.stdout.buffer
    while True:
        head = inp.read(4)
        if len(head) < 4:
            return 0
        request = marshal.loads(inp.read(struct.unpack("<I", head)[0]))
        blob = marshal.dumps(run_editor(*request))
        out.write(struct.pack("<I", len(blob)) + blob)
        out.flush()


# ---------------------------------------------------------------- checks


def digest(content):
    return hashlib.sha256(content).hexdigest()


def split_lines(content):
    return content.splitlines(keepends=True)


class Expected:
    """The bytes each operation should leave, worked out once per file."""

    def __init__(self):
        self.cache = {}

    def get(self, op, source):
        key = (op.name, source)
        if key not in self.cache:
            with open(source, "rb") as f:
                lines = split_lines(f.read())
            want = b"".join(op.expect(lines))
            self.cache[key] = (digest(want), want.count(b"\n"))
        return self.cache[key]


def check(op, path, want_digest, want_lines):
    """Empty when the file is right, else what is wrong with it."""
    try:
        with open(path, "rb") as f:
            got = f.read()
    except OSError:
        return "no file", None
    d = digest(got)
    if d == want_digest:
        return "", d
    n = got.count(b"\n")
    why = "%d lines, want %d" % (n, want_lines)
    if op.name == "gdel":
        why += ", %d with kappa" % sum(1 for l in split_lines(got) if b"kappa" in l)
    elif n == want_lines:
        why = "bytes differ"
    return why, d


# ---------------------------------------------------------------- driving


class Editor:
    def __init__(self, name, argv):
        self.name = name
        self.argv = argv

    def command(self, path):
        return self.argv + [path]


def one_row(runner, editor, op, source, work, args, expected, esc_pause):
    """Runs op --repeat times; answers (median seconds or None on time-out,
    max RSS KiB, note, digest of the file left)."""
    want_digest, want_lines = expected.get(op, source)
    times, rss, note, last_digest = [], 0, "", None
    for _ in range(args.repeat):
        run_dir = tempfile.mkdtemp(prefix="run-", dir=work)
        home = os.path.join(run_dir, "home")
        os.mkdir(home)
        path = os.path.join(run_dir, os.path.basename(source))
        # Every run edits a copy, so that a wrong write can never spoil the
        # cached file and read-only runs are checked to have left it alone.
        shutil.copyfile(source, path)
        r = runner.run(editor.command(path), op.keys, run_dir, home, args.timeout, esc_pause)
        rss = max(rss, r.rss_kib)
        if r.timed_out:
            shutil.rmtree(run_dir, ignore_errors=True)
            return None, rss, "killed at the time-out, not checked", None
        times.append(r.seconds)
        why, last_digest = check(op, path, want_digest, want_lines)
        if r.raw_seconds is None:
            why += ("; " if why else "") + "never raw"
        if r.status != 0:
            why = "exit %d" % r.status + ("; " + why if why else "")
        if why and not note:
            note = why
        shutil.rmtree(run_dir, ignore_errors=True)
    return statistics.median(times), rss, note, last_digest


def escape_probe(runner, editors, work, pause):
    """True when every editor reads an Escape typed ahead and followed at
    once by ':' as the two keys, five runs in a row."""
    src = os.path.join(work, "escape-probe.txt")
    with open(src, "wb") as f:
        f.write(b"one\ntwo\nthree\n")
    op = Op("probe", "", b"Oxyz" + ESC + b":wq\r", lambda l: [b"xyz\n"] + l, False)
    want_digest, want_lines = Expected().get(op, src)
    for editor in editors:
        for _ in range(5):
            run_dir = tempfile.mkdtemp(prefix="probe-", dir=work)
            home = os.path.join(run_dir, "home")
            os.mkdir(home)
            path = os.path.join(run_dir, "probe.txt")
            shutil.copyfile(src, path)
            r = runner.run(editor.command(path), op.keys, run_dir, home, 10, pause)
            why, _ = check(op, path, want_digest, want_lines)
            shutil.rmtree(run_dir, ignore_errors=True)
            if r.timed_out or r.status != 0 or why:
                return False
    return True


def choose_escape_pause(runner, editors, work, forced_ms):
    if forced_ms is not None:
        return forced_ms / 1000.0, "a pause of %g ms after each Escape (--esc-pause), for every editor" % forced_ms
    for ms in (0, 10, 25, 50, 100, 200, 500, 1000):
        if escape_probe(runner, editors, work, ms / 1000.0):
            if ms == 0:
                return 0.0, "Escape followed at once by ':' works in every editor: no pause"
            return ms / 1000.0, ("a pause of %d ms after each Escape (the least that made Escape "
                                 "then ':' reliable), for every editor, counted in the times" % ms)
    return 1.0, "WARNING: Escape then ':' was not reliable even with 1 s pauses; using 1 s"


def fmt_time(seconds, timeout):
    return ">%g s" % timeout if seconds is None else "%.3f" % seconds


def fmt_mb(kib, timed_out, floor_kib):
    # ru_maxrss is a maximum: a figure above the launcher's own size is the
    # editor's, one at that size only says "no more than this".
    text = "%.1f" % (kib / 1024.0)
    if kib <= floor_kib + 64:
        text = "<=" + text
    return "(%s)" % text if timed_out else text


def launcher_floor(runner, work):
    r = runner.run([shutil.which("true") or "/bin/true"], b"", work, work, 10, 0)
    return r.rss_kib


def growth(small, large, timeout):
    if small is None or small <= 0:
        return "-"
    if large is None:
        return ">%.1f" % (timeout / small)
    return "%.1f" % (large / small)


def header(args, qom, vim, escape_note, floor):
    uname = platform.uname()
    print("# machine: %d CPUs, %s %s %s" % (os.cpu_count() or 0, uname.system, uname.release, uname.machine))
    try:
        built = time.strftime("%Y-%m-%d %H:%M", time.localtime(os.path.getmtime(qom.argv[0])))
    except OSError:
        built = "?"
    print("# qom: %s (built %s)" % (qom.argv[0], built))
    if vim:
        try:
            first = subprocess.run([vim.argv[0], "--version"], capture_output=True, timeout=10,
                                   text=True, errors="replace").stdout.splitlines()[0]
        except (OSError, IndexError, subprocess.SubprocessError):
            first = "?"
        print("# vim: %s  (%s)" % (first, " ".join(vim.argv)))
    else:
        print("# vim: not run")
    print("# pty %dx%d, TERM=xterm; keys typed ahead once the editor has turned ICANON and ECHO off;"
          % (COLS, ROWS))
    print("# seconds: wall time from spawn to exit (median of %d); MiB: peak RSS from wait4 (max);"
          % args.repeat)
    print("# peak RSS counts what the launching process held before exec, %.1f MiB here: '<=' marks"
          " figures at that floor" % (floor / 1024.0))
    print("# time-out %g s per run (memory in brackets is the peak until the kill)" % args.timeout)
    print("# escape: %s" % escape_note)
    sys.stdout.flush()


COLUMNS = [("operation", -20), ("lines", 10), ("qom s", 9), ("qom MiB", 8),
           ("vim s", 9), ("vim MiB", 8), ("qom/vim", 8), ("check", -1)]


def row(cells, with_vim):
    out = []
    for (name, width), cell in zip(COLUMNS, cells):
        if not with_vim and name.startswith(("vim", "qom/")):
            continue
        if width < 0:
            out.append(cell.ljust(-width))
        else:
            out.append(cell.rjust(width))
    return "  ".join(out).rstrip()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--qom", default="build/qom")
    parser.add_argument("--sizes", default="100000,300000,1000000")
    parser.add_argument("--only", default="")
    parser.add_argument("--timeout", type=float, default=120.0)
    parser.add_argument("--repeat", type=int, default=1)
    parser.add_argument("--no-vim", action="store_true")
    parser.add_argument("--data", default="build/bench-data")
    parser.add_argument("--long-mb", type=int, default=50)
    parser.add_argument("--esc-pause", type=float, default=None, metavar="MS")
    parser.add_argument("--list", action="store_true")
    args = parser.parse_args()
    if args.list:
        for op in OPS:
            print("%-12s %s%s" % (op.name, op.title, "  (one long line)" if op.long else ""))
        return 0
    args.repeat = max(1, args.repeat)
    sizes = sorted(int(s.replace("_", "")) for s in args.sizes.split(",") if s.strip())
    ops = OPS
    if args.only:
        wanted = [n.strip() for n in args.only.split(",") if n.strip()]
        unknown = [n for n in wanted if n not in {op.name for op in OPS}]
        if unknown:
            parser.error("unknown operation %s (see --list)" % ", ".join(unknown))
        ops = [op for op in OPS if op.name in wanted]

    qom_path = os.path.abspath(args.qom)
    if not os.access(qom_path, os.X_OK):
        parser.error("%s is not an executable program" % args.qom)
    qom = Editor("qom", [qom_path])
    vim = None
    if not args.no_vim and shutil.which("vim"):
        vim = Editor("vim", [shutil.which("vim"), "-u", "NONE", "-i", "NONE", "-n"])
    editors = [qom] + ([vim] if vim else [])

    data = os.path.abspath(args.data)
    os.makedirs(data, exist_ok=True)
    work = tempfile.mkdtemp(prefix="compare-", dir=data)
    runner = Runner()
    try:
        pause, escape_note = choose_escape_pause(runner, editors, work, args.esc_pause)
        floor = launcher_floor(runner, work)
        header(args, qom, vim, escape_note, floor)
        names = [c[0] for c in COLUMNS]
        print(row(names, vim is not None))
        print(row(["-" * max(abs(w), len(n)) for n, w in COLUMNS], vim is not None))
        sys.stdout.flush()
        expected = Expected()
        seconds = {}
        jobs = []
        for op in ops:
            if op.long:
                jobs.append((op, make_long(data, args.long_mb), 1))
            else:
                for n in sizes:
                    jobs.append((op, make_text(data, n), n))
        for op, source, n in jobs:
            results = {}
            for editor in editors:
                results[editor.name] = one_row(runner, editor, op, source, work, args, expected, pause)
                seconds[(op.name, n, editor.name)] = results[editor.name][0]
            q = results["qom"]
            v = results.get("vim")
            notes = []
            for name, res in results.items():
                if res[2]:
                    notes.append("%s: %s" % (name, res[2]))
            if v and q[3] and v[3] and q[3] != v[3]:
                notes.append("DIFF")
            ratio = "-"
            if v and q[0] is not None and v[0]:
                ratio = "%.1f" % (q[0] / v[0])
            elif v and q[0] is None and v[0]:
                ratio = ">%.0f" % (args.timeout / v[0])
            size = "1 (%dMB)" % args.long_mb if op.long else "{:,}".format(n)
            cells = [op.title, size, fmt_time(q[0], args.timeout), fmt_mb(q[1], q[0] is None, floor),
                     fmt_time(v[0], args.timeout) if v else "", fmt_mb(v[1], v[0] is None, floor) if v else "",
                     ratio, "; ".join(notes) or "ok"]
            print(row(cells, vim is not None))
            sys.stdout.flush()
        if len(sizes) > 1:
            small, large = sizes[0], sizes[-1]
            print()
            print("# growth: time at {:,} lines / time at {:,} lines".format(large, small))
            print("%-20s  %8s%s" % ("operation", "qom", "  %8s" % "vim" if vim else ""))
            for op in ops:
                if op.long:
                    continue
                line = "%-20s  %8s" % (op.title, growth(seconds[(op.name, small, "qom")],
                                                         seconds[(op.name, large, "qom")], args.timeout))
                if vim:
                    line += "  %8s" % growth(seconds[(op.name, small, "vim")],
                                             seconds[(op.name, large, "vim")], args.timeout)
                print(line)
    finally:
        runner.close()
        shutil.rmtree(work, ignore_errors=True)
    return 0


def exit_on_signal(signum, frame):
    # As an exception, so that the running editor's group is killed on the way out.
    sys.exit(128 + signum)


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, exit_on_signal)
    signal.signal(signal.SIGHUP, exit_on_signal)
    if signal.getsignal(signal.SIGINT) is signal.SIG_IGN:
        # Started in the background, where ^C is ignored: kill -INT still stops the run.
        signal.signal(signal.SIGINT, signal.default_int_handler)
    try:
        sys.exit(serve() if RUNNER else main())
    except KeyboardInterrupt:
        sys.exit(130)
