#!/usr/bin/env python3
"""usage: plot_check.py PROGRAM WORK EXAMPLES [RSVG_CONVERT]

The picture of -g read back with a real XML parser: one row per index
entry, in its order, labelled with the entry's word; in each row, marks in
exactly the columns of lines where -t lists the word's places, the columns
B lines wide, B the least power of two that fits the text in 1000 columns.
Checked on the example, on a long text that merges its columns seven times
(read from a pipe, where the scan starts at one line per column, and from a
file), and on words XML must escape. The picture is the same whatever else
the command line asks for, and standard output the same as without -g.
With RSVG_CONVERT, the example's picture is rendered to PNG and each row is
read for ink where its marks are and none where they are not.
"""
import os
import random
import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET
import zlib

SVG = "{http://www.w3.org/2000/svg}"
COLUMNS = 1000


def run(prog, args, cwd, stdin=None):
    with open(stdin, "rb") if stdin else open(os.devnull, "rb") as inp:
        p = subprocess.run([prog] + args, cwd=cwd, stdin=inp, capture_output=True, timeout=60)
    return p


def places(prog, cwd, stdin_args):
    """Every index entry's word and its places, from -i -t."""
    out = run(prog, ["-i", "-t"] + stdin_args[0], cwd, stdin_args[1]).stdout
    lines = out.split(b"\n")
    rule = b"-" * 74
    first = lines.index(rule, 1) + 1
    entries = []
    for line in lines[first:]:
        if line == rule:
            break
        m = re.match(rb"^(.*?)((?: lin:\d+ col:\d+)+)$", line)
        word, rest = m.group(1), m.group(2)
        entries.append((word, [int(x) for x in re.findall(rb"lin:(\d+)", rest)]))
    return entries


def read_picture(path):
    root = ET.parse(path).getroot()
    assert root.tag == SVG + "svg" and root.get("version") == "1.1", root.tag
    title = root.find(SVG + "title").text
    lines = int(re.search(r": (\d+) linhas?$", title).group(1))
    axis = root.find(f"{SVG}g[@class='eixo']/{SVG}line")
    margin = float(axis.get("x1"))
    assert float(axis.get("x2")) - margin == COLUMNS
    rows = []
    for g in root.findall(f"{SVG}g[@class='palavra']"):
        label = g.find(f"{SVG}text[@class='rotulo']").text or ""
        band = g.find(SVG + "rect")
        marks = [(float(r.get("x")), float(r.get("width")), float(r.get("y")))
                 for r in g.findall(f"{SVG}g[@class='marcas']/{SVG}rect")]
        rows.append((label, float(band.get("y")), marks))
    return root, title, lines, margin, rows


def geometry(lines):
    exp = 0
    while max(lines - 1, 0) >> exp >= COLUMNS:
        exp += 1
    width = 1 << exp
    return width, max(1, -(-lines // width))


def marked_columns(marks, margin, ncols):
    colw = COLUMNS / ncols
    cols = set()
    for x, w, _ in marks:
        for c in range(ncols):
            centre = margin + (c + 0.5) * colw
            if x - 0.01 <= centre <= x + w + 0.01:
                cols.add(c)
    return cols


def check_picture(path, entries, text_lines, label_of=None):
    _, _, lines, margin, rows = read_picture(path)
    assert lines == text_lines, (lines, text_lines)
    assert len(rows) == len(entries), (len(rows), len(entries))
    width, ncols = geometry(lines)
    for (word, lins), (label, _, marks) in zip(entries, rows):
        want_label = label_of(word) if label_of else word.decode()
        assert label == want_label, (label, want_label)
        want = {(lin - 1) // width for lin in lins}
        got = marked_columns(marks, margin, ncols)
        assert got == want, (word, sorted(want - got)[:5], sorted(got - want)[:5])
    return width, ncols


def body(path):
    """The picture without its title, which names the text."""
    with open(path, encoding="utf-8") as f:
        return [l for l in f.read().split("\n") if "linha" not in l]


def long_text(folder):
    """70,000 lines; a word on every line, one only in a short stretch, one
    only on the last line, others at random rates."""
    os.makedirs(folder, exist_ok=True)
    rnd = random.Random(7)
    filler = ["lorem", "ipsum", "dolor", "sit", "amet", "elit"]
    n = 70000
    with open(os.path.join(folder, "texto.txt"), "w") as f:
        for i in range(n):
            words = [rnd.choice(filler) for _ in range(rnd.randint(0, 8))]
            words.insert(rnd.randint(0, len(words)), "sempre")
            if 30000 <= i < 30100:
                words.append("trecho")
            if i == n - 1:
                words.append("fim")
            for w, rate in (("raro", 0.0005), ("meio", 0.02), ("muito", 0.3)):
                if rnd.random() < rate:
                    words.insert(0, w)
            f.write(" ".join(words) + "\n")
    with open(os.path.join(folder, "palavras.txt"), "w") as f:
        f.write("sempre\ntrecho\nfim\nraro\nmeio\nmuito\nnunca\n")
    return n


def count_lines(path):
    return run("wc", ["-l", path], None).stdout.split()[0]


def check_text(prog, folder, n, label_of=None):
    entries = places(prog, folder, ([], None))
    out = os.path.join(folder, "g.svg")
    for args in ([], ["-i"], ["-t"], ["-i", "-n"], ["-c", "-i"], ["--json"]):
        alone = run(prog, args, folder)
        drawn = run(prog, args + ["-g", out], folder)
        assert drawn.returncode == alone.returncode == 0, (args, drawn.stderr)
        assert drawn.stdout == alone.stdout, ("standard output changed", args)
        if args == []:
            first = body(out)
            geo = check_picture(out, entries, n, label_of)
        elif "-c" not in args:  # columns in characters mark the same lines
            assert body(out) == first, ("picture changed", args)
    # Standard input: no size known, the columns merged as the lines come.
    piped = run(prog, ["-i", "-g", out, "-"], folder, os.path.join(folder, "texto.txt"))
    assert piped.returncode == 0, piped.stderr
    assert body(out) == first, "picture from a pipe differs"
    return geo


# A PNG of 8-bit RGB or RGBA, non-interlaced, as rsvg-convert writes it.
def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat = 8, b""
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunk)
            assert depth == 8 and colour in (2, 6) and interlace == 0
        elif kind == b"IDAT":
            idat += chunk
        pos += 12 + n
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pr = a if pa <= pb and pa <= pc else b if pb <= pc else c
                line[i] = (line[i] + pr) & 255
        rows.append(line)
        prev = line
    return w, h, bpp, rows


def check_render(rsvg, svg, png):
    subprocess.run([rsvg, svg, "-o", png], check=True, timeout=60)
    root, _, lines, margin, rows = read_picture(svg)
    w, h, bpp, pixels = read_png(png)
    assert (w, h) == (int(root.get("width")), int(root.get("height"))), (w, h)

    def ink(x, y):
        p = pixels[y][int(x) * bpp:int(x) * bpp + 3]
        return sum(p) < 450

    _, ncols = geometry(lines)
    colw = COLUMNS / ncols
    for label, y, marks in rows:
        marked = marked_columns(marks, margin, ncols)
        for c in range(ncols):
            x = margin + (c + 0.5) * colw
            has = any(ink(x + dx, int(y) + dy) for dx in (-1, 0, 1) for dy in (5, 8, 11))
            assert has == (c in marked), (label, c, has)


def main():
    prog, work = os.path.abspath(sys.argv[1]), sys.argv[2]
    examples = sys.argv[3]
    rsvg = sys.argv[4] if len(sys.argv) > 4 else None
    os.makedirs(work, exist_ok=True)

    example = os.path.join(work, "example")
    os.makedirs(example, exist_ok=True)
    for name in ("palavras.txt", "texto.txt"):
        with open(os.path.join(examples, name), "rb") as f, \
                open(os.path.join(example, name), "wb") as g:
            g.write(f.read())
    check_text(prog, example, int(count_lines(os.path.join(example, "texto.txt"))))

    long_folder = os.path.join(work, "long")
    width, ncols = check_text(prog, long_folder, long_text(long_folder))
    assert (width, ncols) == (128, 547), (width, ncols)

    # Words XML escapes, and bytes that are no UTF-8 (U+FFFD in the label only).
    odd = os.path.join(work, "odd")
    os.makedirs(odd, exist_ok=True)
    words = [b"a&b", b"<tag>", b"\"q'", b"caf\xe9", b"\x01x", b"n\xc3\xa3o"]
    with open(os.path.join(odd, "palavras.txt"), "wb") as f:
        f.write(b"\n".join(words) + b"\n")
    with open(os.path.join(odd, "texto.txt"), "wb") as f:
        f.write(b" ".join(words) + b"\nx <tag> y\n\n" + b"a&b\n")

    def label_of(word):
        return "".join("\ufffd" if ch == "\x01" else ch
                       for ch in word.decode("utf-8", errors="replace"))

    check_text(prog, odd, 4, label_of)

    if rsvg:
        check_render(rsvg, os.path.join(example, "g.svg"), os.path.join(work, "example.png"))
    print("plot_check: ok")


if __name__ == "__main__":
    main()
