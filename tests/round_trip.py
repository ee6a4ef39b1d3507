#!/usr/bin/env python3
"""The round trip of phrases: encoded by the index of a text (-f), then read
back from the same text (-d), every word of a phrase comes back as the text
spells it where the index holds it, and as "?" where it encodes as "0 0";
with the columns in bytes and in characters.

usage: round_trip.py PROGRAM GEN_HOSTILE.PY WORK"""
import os
import random
import subprocess
import sys

SEPARADORES = set(b" .,;:?!-\n")


def run(prog, cwd, *args):
    r = subprocess.run([prog, *args], cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                       timeout=60)
    if r.returncode != 0:
        sys.exit(f"{prog} {args[:3]}... failed with status {r.returncode}")
    return r.stdout


def indexed_words(listing):
    """The words of the index listing, each line "WORD lin:L col:C"."""
    words = []
    lines = listing.split(b"\n")
    start = lines.index(b"Indice da primeira ocorrencia das palavras importantes:") + 2
    for line in lines[start:]:
        if line.startswith(b"-" * 74):
            break
        words.append(line[:line.rindex(b" lin:")])
    return words


def check(prog, d, seed, chars):
    rng = random.Random(seed * 2 + chars)
    options = ["-c"] if chars else []
    words = indexed_words(run(prog, d, "-i", *options))
    usable = [w for w in words if w and not (set(w) & SEPARADORES) and b"\0" not in w]
    phrases = []
    for _ in range(20):
        n = rng.randint(0, 12)
        picks = [rng.choice(usable) if usable and rng.random() < 0.7 else b"zz%dqq" % rng.randint(0, 999)
                 for _ in range(n)]
        phrases.append(picks)
    args = []
    for p in phrases:
        args += ["-f", b" ".join(p)]
    out = run(prog, d, "-i", *options, *args)
    codes = [line for line in out.split(b"\n") if line.startswith(b"frase codificada: ")]
    assert len(codes) == len(phrases), (len(codes), len(phrases))
    decode_args = []
    for c in codes:
        decode_args += ["-d", c]
    decoded = run(prog, d, *options, *decode_args).split(b"\n")[:-1]
    assert len(decoded) == len(phrases)
    for phrase, code, back in zip(phrases, codes, decoded):
        numbers = code[len(b"frase codificada: "):].split()
        pairs = list(zip(numbers[0::2], numbers[1::2]))
        want = b"".join((b"?" if p == (b"0", b"0") else w) + b" " for w, p in zip(phrase, pairs))
        if back != b"frase decodificada: " + want:
            sys.exit(f"seed {seed}, {'characters' if chars else 'bytes'}: {phrase!r} encoded as "
                     f"{code!r} reads back as {back!r}")


def main():
    prog, gen, work = sys.argv[1:4]
    for seed in (1, 2, 3, 4):
        d = os.path.join(work, str(seed))
        subprocess.run([sys.executable, gen, d, str(seed)], check=True)
        for chars in (False, True):
            check(prog, d, seed, chars)


main()
