#!/usr/bin/env python3
"""--json against the text output of the same run: every line of the JSON
output is one JSON object that Python's parser reads, and the records,
rendered as the text output renders the same content, give that output
byte for byte: the lines and their words with their columns, the index
with its places and counts, the phrases and their codes.

usage: json_check.py PROGRAM WORK FOLDER... (each holding the inputs; the
options of each run are tried in turn)"""
import base64
import json
import os
import shutil
import subprocess
import sys

REGRA = b"-" * 74 + b"\n"
REGUA = (b"    0000000000111111111222222222233333333334444444445555555555566666666667\n"
         b"    1234567890123456789012345678901234567890123456789012345678901234567890\n")
OPTIONS = [[], ["-t", "-n"], ["-c"], ["-i", "-t"], ["-i", "-n", "-c"],
           ["-f", "the cat", "-f", "a profound child"]]


def value(v):
    """A field's bytes: a JSON string in UTF-8, or {"bytes": base64}."""
    if isinstance(v, str):
        return v.encode("utf-8", "surrogatepass")
    assert set(v) == {"bytes"}, v
    raw = base64.b64decode(v["bytes"], validate=True)
    try:
        raw.decode("utf-8")
        sys.exit(f"valid UTF-8 written as base64: {raw!r}")
    except UnicodeDecodeError:
        pass
    return raw


class Cursor:
    """The text output, read from the front."""

    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, *choices):
        for c in choices:
            if self.data.startswith(c, self.at):
                self.at += len(c)
                return
        sys.exit(f"at byte {self.at}: {self.data[self.at:self.at + 80]!r}, "
                 f"not any of {[c[:80] for c in choices]!r}")


def compare(prog, d, options):
    run = lambda extra: subprocess.run([prog, *options, *extra], cwd=d, stdout=subprocess.PIPE,
                                       timeout=60,
                                       stderr=subprocess.DEVNULL)
    text, as_json = run([]), run(["--json"])
    if text.returncode != as_json.returncode:
        sys.exit(f"{d} {options}: status {text.returncode} as text, {as_json.returncode} as JSON")
    records = []
    for n, line in enumerate(as_json.stdout.split(b"\n")[:-1], 1):
        r = json.loads(line)
        if not isinstance(r, dict) or r.get("tipo") not in ("linha", "indice", "frase"):
            sys.exit(f"{d} {options}: line {n} is no record: {line[:80]!r}")
        records.append(r)
    if as_json.stdout and not as_json.stdout.endswith(b"\n"):
        sys.exit(f"{d} {options}: the JSON output does not end a line")
    out = Cursor(text.stdout)
    kinds = [r["tipo"] for r in records]
    if kinds != sorted(kinds, key=["linha", "indice", "frase"].index):
        sys.exit(f"{d} {options}: records out of order")
    for r in (r for r in records if r["tipo"] == "linha"):
        body = value(r["texto"])
        out.take(REGUA + REGRA + b"%3d " % r["lin"] + body)
        out.take(b"\n" + REGRA, REGRA)
        for w in r["palavras"]:
            out.take(b"    %s lin:%d col:%d\n" % (value(w["palavra"]), r["lin"], w["col"]))
        out.take(REGRA)
    out.take(REGRA + b"Indice da primeira ocorrencia das palavras importantes:\n" + REGRA)
    for r in (r for r in records if r["tipo"] == "indice"):
        places = r.get("lugares", [[r["lin"], r["col"]]])
        if places[0] != [r["lin"], r["col"]]:
            sys.exit(f"{d} {options}: the first place is not the entry's own: {r}")
        line = value(r["palavra"]) + b"".join(b" lin:%d col:%d" % tuple(p) for p in places)
        if "total" in r:
            line += b" total:%d" % r["total"]
        out.take(line + b"\n")
    out.take(REGRA)
    for r in (r for r in records if r["tipo"] == "frase"):
        out.take(b"frase codificada: " + b"".join(b"%d %d " % tuple(p) for p in r["codigo"]) + b"\n")
    if out.at != len(out.data):
        sys.exit(f"{d} {options}: the text output goes on: {out.data[out.at:out.at + 80]!r}")


def main():
    prog, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    for k, folder in enumerate(sys.argv[3:]):
        d = os.path.join(work, str(k))
        os.makedirs(d)
        for f in ("palavras.txt", "texto.txt"):
            src = os.path.join(folder, f)
            if os.path.isfile(src):
                shutil.copy(src, d)
        for options in OPTIONS:
            compare(prog, d, options)


main()
