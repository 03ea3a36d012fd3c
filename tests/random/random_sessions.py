#!/usr/bin/env python3
"""Types random key sessions into the editor and fails when one of them
crashes it, trips a sanitizer or makes it hang.

    random_sessions.py path/to/qom_scenarios [sessions] [seed] [--typed-ahead]

Each session is a scenario (see tests/harness/scenario.cpp) on a random file
and screen size; the editor may quit by itself, but any other end is a fault.
Every run takes a new seed unless one is given (QOM_RANDOM_SEED in the
environment wins over the argument) and prints it first, so that a failed
run is replayed with the same seed and session count.  With --typed-ahead
every session also runs with its keys typed ahead, and leaving the user
anything other than the keys typed alone leave is a fault too."""
import os
import random
import re
import subprocess
import sys
import tempfile

KEYS = list("hjklwbeWBE0$^fFtT;,%GHLMxXdcypPJuo.~rRsSaAiIOCDY\"123456789@mz'`>!{}()[]q g&") + [
    "<lt>", "<Esc>", "<CR>", "<BS>", "<C-v>", "<C-f>", "<C-b>", "<C-d>", "<C-u>", "<C-e>", "<C-y>",
    "<C-t>", "<C-w>", "<C-o>", "<Up>", "<Down>", "<Left>", "<Right>", "<Home>", "<End>", "<PageUp>",
    "<PageDown>", "<Delete>", "<Insert>", "<Tab>", "<C-a>", "<C-g>", "<C-l>", "<Wait>", "<C-^>",
    # Characters from the whole range: the Hangul syllables where the special
    # keys were once coded, other letters, and one beyond 16 bits (a pair).
    "\ud000", "\ud004", "\ud00c", "\ud55c", "\u00e9", "\u306e", "\U0001F600",
]
COMMANDS = [
    ":d", ":%d", ":u", ":1,$m0", ":t.", ":>", ":<lt>", ":split", ":close", ":set nu", ":set list",
    ":set ts=3", ":set ai", ":set wm=5", ":map x dd", ":k a", ":'a,.y", ":put", ":j", ":co 0",
    ":set nolist nonu", ":set sw=2", ":e g", ":e! f", ":n", ":r f", ":buffer g", ":*", ":@a", ":=",
    ":set all", ":map", ":$", ":1", ":5,3d", ":.,+3>", ":s/a/b/g", ":g/a/d", ":v/b/s/c/x/", ":&",
    "/a", "?b", "/(", ":unmap x", ":set ic", ":set nowrapscan", ":set rt=egrep", ":set magic",
    ":set remap", ":map a b", ":map b a", ":map! jj <lt>Esc>", ":2,3!sort", "!!cat", ":so f", ":w", ":e g",
    ":set nu list ts=1", ":set cchars", ":set sm", ":set ro", ":set noro", ":help", ":set format=unix",
    ":set codetype=unicode", ":preserve", ":tag main", ":set report=0", ":3", ":k b", ":'b", ":.,$j",
    ":1,200d", ":50,300m$", ":g/a/m0", ":%t$", ":100,400co 10", ":g/b/t.", ":v/a/d", ":%j", ":300",
    "150dd", "200yyP", "130J", "G", ":map <lt>Up> dd", ":map! <lt>Left> <lt>lt>\ud004", ":map \ud004 x",
]
TEXT = "ab cd\t(){}\u00e9\u4e2dx\ud004\U0001F600"
SIZES = ["80x25", "40x10", "20x5", "120x40", "10x3", "5x2", "3x4"]


# What a shell says about a command it cannot run comes back in no fixed
# order, so the same keys need not leave the same text twice: sessions that
# compare two runs go without filters.
STEADY_KEYS = [k for k in KEYS if k != "!"]
STEADY_COMMANDS = [c for c in COMMANDS if "!" not in c]


def any_character(rng):
    """A character from the whole range beyond ASCII, typed as a terminal
    sends it (the harness makes one beyond 16 bits two keys, its halves)."""
    while True:
        c = rng.randrange(0x80, 0x110000)
        if not 0xD800 <= c < 0xE000:
            return chr(c)


def keys_of(rng, keys_used, commands_used):
    keys = []
    for _ in range(rng.randint(5, 80)):
        draw = rng.random()
        if draw < 0.1:
            keys.append(rng.choice(commands_used) + "<CR>")
        elif draw < 0.13:
            keys.append(any_character(rng))
        else:
            keys.append(rng.choice(keys_used))
    return "keys: " + "".join(keys) + "\n"


def session(rng, keys_used=KEYS, commands_used=COMMANDS):
    # Runs of keys, now and then the terminal changing size between them.
    steps = keys_of(rng, keys_used, commands_used)
    for _ in range(rng.randint(0, 3)):
        if rng.random() < 0.4:
            steps += "resize: %s\n" % rng.choice(SIZES)
        steps += keys_of(rng, keys_used, commands_used)
    # Now and then a file long enough to fill and split the blocks lines are kept in.
    longest, count = (12, rng.randint(130, 700)) if rng.random() < 0.25 else (90, rng.randint(1, 40))
    lines = ["|" + "".join(rng.choice(TEXT) for _ in range(rng.randint(0, longest))) for _ in range(count)]
    return "args: f g\nsize: %s\nfile: f\n%s\nfile: g\n|one\n|two\n%s" % (
        rng.choice(SIZES), "\n".join(lines), steps)


def main():
    args = [a for a in sys.argv[1:] if a != "--typed-ahead"]
    pace = ["--typed-ahead"] if len(args) < len(sys.argv) - 1 else []
    runner = args[0]
    count = int(args[1]) if len(args) > 1 else 300
    given = os.environ.get("QOM_RANDOM_SEED", args[2] if len(args) > 2 else "")
    seed = int(given) if given else random.SystemRandom().randrange(1 << 31)
    replay = "QOM_RANDOM_SEED=%d %s %s %s %d%s" % (seed, sys.executable, sys.argv[0], runner, count,
                                                  " --typed-ahead" if pace else "")
    print("random sessions: seed %d (replay: %s)" % (seed, replay), flush=True)
    rng = random.Random(seed)
    with tempfile.TemporaryDirectory() as folder:
        for n in range(count):
            with open(os.path.join(folder, "s%04d.scn" % n), "w", encoding="utf-8") as f:
                f.write(session(rng, STEADY_KEYS, STEADY_COMMANDS) if pace else session(rng))
        env = dict(os.environ, ASAN_OPTIONS="detect_leaks=1")
        done = subprocess.run([runner] + pace + [folder], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                              env=env)
        out = done.stdout
        faults = []
        for block in out.split("FAIL ")[1:]:
            name = block.split("\n", 1)[0]
            ended = re.search(r"exit: expected running, got (.*)", block)
            otherwise = re.search(r"^typed ahead(.*)", block, re.M)
            if otherwise:
                faults.append("%s typed ahead%s" % (name, otherwise.group(1)))
            elif ended and ended.group(1) != "0":
                faults.append("%s ended with %s" % (name, ended.group(1)))
            elif "runtime error" in block or "AddressSanitizer" in block:
                faults.append("%s tripped a sanitizer" % name)
            elif not ended:
                faults.append("%s: %s" % (name, block.strip().split("\n")[1]))
        for f in faults:
            print(f)
            with open(os.path.join(folder, f.split(" ")[0].rstrip(":")), encoding="utf-8") as scenario:
                print(scenario.read())
        print("random sessions (seed %d): %d passed, %d failed" % (seed, count - len(faults), len(faults)))
        if faults:
            print("replay: " + replay)
        sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
