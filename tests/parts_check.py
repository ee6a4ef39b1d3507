#!/usr/bin/env python3
"""usage: parts_check.py PROGRAM WORK

-i on a large regular file, scanned in as many parts as the processors
allow (or, where the text is long enough for them, in pieces that the
threads take in turn), against the same text read in one scan (from a pipe, which is never
split): the same index, the same phrases, the same messages, every place
and count (whose memory each part's share of it fills), on random
texts whose cuts fall anywhere: in lines longer than a line holds, between
a carriage return and its newline, right after a byte-order mark, in runs
of zero bytes, in a text whose middle lies in one long line; and under a
fixed affinity of 1, 2, 3 and all processors. Then the whole report where
words are compared by forms (-I, -A, with -L too), whose index a regular
file gets from a second scan of its own, in parts, against the one scan
of a pipe.
"""
import os
import random
import subprocess
import sys

WORDS = [b"the", b"child", b"universe", b"sea", b"a", b"of", b"shells", b"triumph", b"cora\xc3\xa7\xc3\xa3o"]
# Spellings that only a comparison by forms takes for the words above.
OTHER_SPELLINGS = [b"The", b"CHILD", b"CORA\xc3\x87\xc3\x83O", b'"sea"', b"(universe)", b"shell\xc3\xa9s"]
RARE = [b"rare%d" % k for k in range(40)]


def text(rnd, size):
    out = [b"\xef\xbb\xbf"] if rnd.random() < 0.5 else []
    n = 0
    while n < size:
        kind = rnd.random()
        if kind < 0.02:
            line = b"x" * rnd.randint(256, 3000)  # cut, maybe more than once
        elif kind < 0.03:
            line = b"\0" * rnd.randint(1, 40) + b" the"
        else:
            line = b" ".join(rnd.choice(WORDS if rnd.random() < 0.9 else OTHER_SPELLINGS)
                             + rnd.choice([b"", b"s", b"7"]) for _ in range(rnd.randint(0, 20)))
        line += b"\r\n" if rnd.random() < 0.3 else b"\n"
        out.append(line)
        n += len(line)
    # Words met first anywhere in the text, most far from its start: their
    # places say where each part's lines were counted from.
    for k, w in enumerate(RARE):
        at = rnd.randrange(len(out)) if k % 3 else len(out) * k // len(RARE)
        out[at] = w + b" " + out[at]
    return b"".join(out)


def run(prog, args, cwd, stdin=None, cpus=None):
    """The program's status, output and messages; with `stdin`, that file's
    bytes through a pipe, which is read once, in one scan."""
    cmd = ([] if cpus is None else ["taskset", "-c", cpus]) + [prog] + args
    data = open(stdin, "rb").read() if stdin else b""
    p = subprocess.run(cmd, cwd=cwd, input=data, capture_output=True, timeout=120)
    return p.returncode, p.stdout, p.stderr.replace(b"texto.txt", b"TEXT").replace(b"-:", b"TEXT:")


def main():
    prog, work = os.path.abspath(sys.argv[1]), sys.argv[2]
    os.makedirs(work, exist_ok=True)
    with open(os.path.join(work, "palavras.txt"), "wb") as f:
        f.write(b"\n".join(WORDS[:8] + RARE) + b"\nnever\n")
    every = f"0-{os.cpu_count() - 1}"
    affinities = [c for c in ("0", "0-1", "0-2", every) if int(c.split("-")[-1]) < os.cpu_count()]
    failures = 0
    for seed in range(1, 5):
        rnd = random.Random(seed)
        t = text(rnd, rnd.choice([13, 17, 25]) << 20)  # three parts of 4 MiB or more
        if seed == 4:  # the middle in one long line: at most the parts before it
            t = t[: len(t) // 3] + b"y" * (len(t) // 2) + b"\n" + t[: len(t) // 6]
        path = os.path.join(work, "texto.txt")
        with open(path, "wb") as f:
            f.write(t)
        for options in (["-i"], ["-i", "--json"], ["-i", "-f", "the rare7 of rare30 child"],
                        ["-i", "-t", "-n"]):
            want = run(prog, options + ["-"], work, stdin=path)
            for cpus in affinities:
                got = run(prog, options + ["texto.txt"], work, cpus=cpus)
                if got != want:
                    failures += 1
                    print(f"seed {seed}, {options}, processors {cpus}: differs from one scan")
    for seed in range(5, 8):
        rnd = random.Random(seed)
        # Its first words after a byte-order mark, met nowhere else first.
        t = b"\xef\xbb\xbfRARE39 rare38 " + text(rnd, 2 << 20).removeprefix(b"\xef\xbb\xbf")
        path = os.path.join(work, "texto.txt")
        with open(path, "wb") as f:
            f.write(t)
        for options in (["-I"], ["-I", "-A", "-L", "-c", "-t", "-n"],
                        ["-A", "--json", "-f", "THE rare7 Child"], ["-I", "-L", "-i"],
                        ["-i", "-I", "-A", "-f", "THE rare7 Child"], ["-i", "-I", "-c"]):
            want = run(prog, options + ["-"], work, stdin=path)
            for cpus in ("0", every):
                got = run(prog, options + ["texto.txt"], work, cpus=cpus)
                if got != want:
                    failures += 1
                    print(f"seed {seed}, {options}, processors {cpus}: differs from one scan")
    print(f"parts against one scan: {failures} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
