#!/usr/bin/env python3
"""The compared forms of random words against a slow model written from
Unicode's definitions with Python's own tables (unicodedata), not from the
program: -I is the canonical caseless match, NFC(NFD(casefold(NFD(w)))),
-A drops the combining marks (Mn, Mc, Me) of the canonical decomposition,
NFC(strip(NFD(w))), and both drop the marks before folding and those the
folding makes, NFC(strip(NFD(casefold(strip(NFD(w)))))), so that a mark
that folds to a letter (U+0345) is dropped as it is without -I; a word
that is not UTF-8 is its own form. Each word goes through both ways of the program, the fast one for
ASCII and the library's. A form is only ever compared with forms, so the
program's may differ from the model's by canonical equivalence alone:
utf8proc composes the musical symbols that Unicode excludes from
composition (U+1D15E to U+1D164, U+1D1BB to U+1D1C0), the same way for
every spelling of them.

usage: forms_check.py FORMS_DUMP [SEED]"""
import random
import subprocess
import sys
import unicodedata

MARKS = ("Mn", "Mc", "Me")


def strip(s):
    return "".join(c for c in s if unicodedata.category(c) not in MARKS)


def model(word, fold, accents):
    try:
        s = word.decode("utf-8")
    except UnicodeDecodeError:
        return word
    if any(0xD800 <= ord(c) <= 0xDFFF for c in s):
        return word
    s = unicodedata.normalize("NFD", s)
    if accents:
        s = strip(s)
    if fold:
        s = unicodedata.normalize("NFD", s.casefold())
    if accents:
        s = strip(s)
    return unicodedata.normalize("NFC", s).encode("utf-8")


# Characters a word is drawn from: the letters of the tests' languages,
# the characters whose folds and decompositions are known to be hard, and
# any character both tables know (assigned in Python's version of Unicode).
HARD = ("ßẞſﬁﬀŉǅǈǋǲİıΣσςΐΰᾈᾳᾼῼͅǕǖKÅΩ가각힣" + "\u0300\u0301\u0303\u0308\u0327\u0345\u0323"
        + "\u1e9e\u0390\u01f0\u1f80\u212a\u2126\u00c5\u0958\ufb2c")
PORTUGUESE = "aáàâãbcçdeéêfghiíjlmnoóôõpqrstuúüvxzAÁÀÂÃCÇEÉÊIÍOÓÔÕUÚÜ"


def random_char(rng):
    roll = rng.random()
    if roll < 0.3:
        return rng.choice(PORTUGUESE)
    if roll < 0.55:
        return rng.choice(HARD)
    if roll < 0.7:
        return chr(rng.randrange(0x20, 0x7F))
    while True:
        c = chr(rng.randrange(0xA0, 0x30000))
        if unicodedata.category(c) not in ("Cn", "Cs", "Co"):
            return c


def random_word(rng):
    chars = "".join(random_char(rng) for _ in range(1 + int(rng.random() * 12)))
    b = chars.encode("utf-8").replace(b"\n", b"")
    if rng.random() < 0.05:  # a byte that breaks the UTF-8
        k = int(rng.random() * (len(b) + 1))
        b = b[:k] + bytes([0x80 + int(rng.random() * 0x7F)]) + b[k:]
    return b[:255]


def same_class(got_hex, want_hex):
    """Whether two forms are the same bytes, or canonically equivalent."""
    if got_hex == want_hex:
        return True
    try:
        a = bytes.fromhex(got_hex).decode("utf-8")
        b = bytes.fromhex(want_hex).decode("utf-8")
    except UnicodeDecodeError:
        return False
    return unicodedata.normalize("NFD", a) == unicodedata.normalize("NFD", b)


def main():
    dump = sys.argv[1]
    rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 1)
    words = [w for w in (random_word(rng) for _ in range(20000)) if w]
    words += [("Ǖ" * 85).encode(), ("ᾈ" * 85).encode(), b"A" * 255]
    out = subprocess.run([dump], input=b"\n".join(words) + b"\n", capture_output=True,
                         check=True, timeout=60).stdout.decode().split("\n")
    bad = 0
    for word, line in zip(words, out):
        got = line.split(" ")
        for k, (fold, accents) in enumerate(((True, False), (False, True), (True, True))):
            want = model(word, fold, accents).hex()
            for way, form in (("fast", got[2 * k]), ("library", got[2 * k + 1])):
                if not same_class(form, want):
                    bad += 1
                    if bad <= 10:
                        print(f"{word!r} fold={fold} accents={accents} {way}: "
                              f"got {form}, want {want}")
    print(f"{len(words)} words, {bad} forms differ from the model")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
