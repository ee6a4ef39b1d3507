#!/usr/bin/env python3
"""Benchmark input: a text of a given size and a list of 256 important words.

usage: gen_input.py DIR MEGABYTES [SEED] [--portugues]

Writes DIR/texto.txt (MEGABYTES * 2^20 bytes, cut at the end of a line, so a
few bytes more) and DIR/palavras.txt. The same arguments give the same bytes
on any machine and Python 3 version: every choice comes from one seeded
random.Random, through random() and bisection only.

The text is made of words drawn from a fixed vocabulary with a Zipf-like
frequency (the word of rank r has weight 1 / (r + 1) ** 1.05), so a few
words are everywhere and most are rare, as in prose. Lines are mostly of
40 to 110 bytes, some short or empty, some longer than the 255 bytes a line
holds (the program cuts them); words are joined by spaces, punctuation and
hyphens. The important words are of mixed frequency: common, middling and
rare words of the vocabulary, and some that never occur in the text.

With --portugues, a text like Portuguese prose for the options that compare
words as a reader does (-I, -A, -L): syllables with accented vowels, a
cedilla and endings in -ção, so that about a third of the words hold a
letter beyond ASCII; a capital after each full stop, question or
exclamation mark and at the start of a line; and now and then a word in
quotes or brackets, or a tab before a line's first word."""
import bisect
import os
import random
import sys

VOCABULARY = 20000
IMPORTANT = 256
NEVER_OCCUR = 24  # of the important words
ZIPF_EXPONENT = 1.05

CONSONANTS = "bcdfgjlmnprstvz"  # never 'q', 'x' nor 'w': the words that never occur use them
VOWELS = "aeiou"
# What follows a word, and how often: mostly a space.
JOINS = [(" ", 820), (", ", 70), (". ", 50), ("-", 25), ("; ", 8), (": ", 8), ("? ", 6),
         ("! ", 5), (" - ", 5), ("...", 3)]


def pick(rng, cumulative, items):
    """One of `items`, by the weights whose running sums are `cumulative`."""
    return items[bisect.bisect_right(cumulative, rng.random() * cumulative[-1])]


def running_sums(weights):
    total, sums = 0.0, []
    for w in weights:
        total += w
        sums.append(total)
    return sums


ACCENTED = "áéíóúâêôãõà"


def make_word_pt(rng, syllables):
    """A word of Portuguese-like syllables: one in eleven with an accented
    vowel, a few with a cedilla; one word in twenty-five ends in -ção."""
    w = ""
    for _ in range(syllables):
        c = CONSONANTS[int(rng.random() * len(CONSONANTS))]
        if rng.random() < 0.03:
            c = "ç"
        v = VOWELS[int(rng.random() * len(VOWELS))]
        if rng.random() < 0.09:
            v = ACCENTED[int(rng.random() * len(ACCENTED))]
        w += c + v
    if rng.random() < 0.04:
        w += "ção"
    elif rng.random() < 0.3:
        w += CONSONANTS[int(rng.random() * len(CONSONANTS))]
    return w


def make_word(rng, syllables):
    w = "".join(CONSONANTS[int(rng.random() * len(CONSONANTS))] +
                VOWELS[int(rng.random() * len(VOWELS))] for _ in range(syllables))
    if rng.random() < 0.3:  # a closing consonant
        w += CONSONANTS[int(rng.random() * len(CONSONANTS))]
    return w


def make_vocabulary(rng, portugues=False):
    """VOCABULARY distinct words, the frequent ones short: rank r has 1 to 3
    syllables near the top, up to 7 in the tail; a few capitalised or with a
    digit or an accented letter (bytes from 0x80 up)."""
    words, seen = [], set()
    while len(words) < VOCABULARY:
        r = len(words)
        top = 1 + min(6, r.bit_length() // 2)
        syllables = 1 + int(rng.random() * top)
        w = make_word_pt(rng, syllables) if portugues else make_word(rng, syllables)
        roll = rng.random()
        if roll < 0.04:
            w = w.capitalize()
        elif roll < 0.05:
            w += str(int(rng.random() * 100))
        elif roll < 0.06:
            w = w[:-1] + "\u00e7\u00e3o"
        if w not in seen:
            seen.add(w)
            words.append(w)
    return words


def important_words(rng, vocabulary):
    """256 words: common (ranks below 100), middling (100 to 2000), rare (2000
    up) and some that never occur (they hold a 'q', which no vocabulary word
    does), shuffled."""
    def ranks(lo, hi, n):
        chosen = set()
        while len(chosen) < n:
            chosen.add(lo + int(rng.random() * (hi - lo)))
        return [vocabulary[r] for r in sorted(chosen)]
    common, middling = 48, 96
    rare = IMPORTANT - NEVER_OCCUR - common - middling
    words = ranks(0, 100, common) + ranks(100, 2000, middling) + ranks(2000, VOCABULARY, rare)
    never = set()
    while len(never) < NEVER_OCCUR:
        never.add("q" + make_word(rng, 2))
    words += sorted(never)
    for i in range(len(words) - 1, 0, -1):  # Fisher-Yates, on random() only
        j = int(rng.random() * (i + 1))
        words[i], words[j] = words[j], words[i]
    return words


def line_length(rng):
    roll = rng.random()
    if roll < 0.04:
        return 0  # an empty line
    if roll < 0.14:
        return 1 + int(rng.random() * 30)
    if roll < 0.97:
        return 40 + int(rng.random() * 70)
    return 256 + int(rng.random() * 400)  # longer than a line holds


def dressed(rng, w, first, joins_before):
    """The word `w` as Portuguese prose shows it: a capital at a sentence's
    start, now and then in quotes or brackets."""
    if first or joins_before in (". ", "? ", "! "):
        w = w[:1].upper() + w[1:]
    roll = rng.random()
    if roll < 0.03:
        return '"' + w + '"'
    if roll < 0.045:
        return "(" + w + ")"
    if roll < 0.05:
        return "\u201c" + w + "\u201d"
    return w


def write_text(rng, vocabulary, path, target, portugues=False):
    word_sums = running_sums(1.0 / (r + 1) ** ZIPF_EXPONENT for r in range(len(vocabulary)))
    join_sums = running_sums(w for _, w in JOINS)
    joins = [j for j, _ in JOINS]
    size = 0
    with open(path, "wb") as out:
        while size < target:
            lines = []
            while size < target and len(lines) < 4096:
                want, parts, n = line_length(rng), [], 0
                if portugues and want > 0 and rng.random() < 0.01:
                    parts.append("\t")
                while n < want:
                    w = pick(rng, word_sums, vocabulary)
                    if portugues:
                        w = dressed(rng, w, not parts or parts == ["\t"],
                                    parts[-1] if parts else "")
                    j = pick(rng, join_sums, joins)
                    parts.append(w)
                    parts.append(j)
                    n += (len(w.encode("utf-8")) if portugues else len(w)) + len(j)
                if parts:
                    parts.pop()  # no join after the last word
                line = ("".join(parts) + "\n").encode("utf-8")
                lines.append(line)
                size += len(line)
            out.write(b"".join(lines))
    return size


def main():
    args = [a for a in sys.argv[1:] if a != "--portugues"]
    portugues = len(args) < len(sys.argv) - 1
    if len(args) not in (2, 3):
        sys.exit(__doc__.split("\n\n")[1])
    folder, megabytes = args[0], float(args[1])
    seed = int(args[2]) if len(args) == 3 else 1
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(seed)
    vocabulary = make_vocabulary(rng, portugues)
    words = important_words(rng, vocabulary)
    with open(os.path.join(folder, "palavras.txt"), "w", encoding="utf-8") as f:
        f.write("".join(w + "\n" for w in words))
    size = write_text(rng, vocabulary, os.path.join(folder, "texto.txt"),
                      int(megabytes * 1024 * 1024), portugues)
    print(f"{folder}: texto.txt {size} bytes, palavras.txt {len(words)} words")


if __name__ == "__main__":
    main()
