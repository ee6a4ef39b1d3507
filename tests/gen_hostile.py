#!/usr/bin/env python3
"""Write palavras.txt and texto.txt into DIR from SEED: words of many shapes
(capitals, high bytes, tabs, apostrophes, carriage returns, zero bytes),
lines from empty to far over 255 bytes, and a word list drawn partly from the
text, with duplicates, empty entries and more than 256 lines.
usage: gen_hostile.py DIR SEED"""
import os
import random
import sys

d, seed = sys.argv[1], int(sys.argv[2])
rnd = random.Random(seed)
letras = b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789'\t\"/()"
raros = [b"\r", b"\0", b"\xc3\xa9", b"\xff", b"\x80", b"\r\r"]
seps = [b" "] * 10 + [b".", b",", b";", b":", b"?", b"!", b"-", b"  ", b", "]


def palavra():
    w = bytes(rnd.choice(letras) for _ in range(rnd.randint(1, 8)))
    if rnd.random() < 0.1:
        w += rnd.choice(raros) + w[:2]
    if rnd.random() < 0.005:
        w = w * 60  # far longer than a line
    return w


vocab = [palavra() for _ in range(400)]
linhas = []
for _ in range(2000 if seed % 3 else 300):
    alvo = rnd.choice([0, 5, 40, 120, 254, 255, 256, 600])
    partes, n = [], 0
    while n < alvo:
        p = rnd.choice(vocab) + rnd.choice(seps)
        partes.append(p)
        n += len(p)
    linha = b"".join(partes)
    fim = rnd.choice([b"\n"] * 8 + [b"\r\n", b"\r"])
    linhas.append(linha + fim)
texto = b"".join(linhas)
if seed % 2 == 0:
    texto = texto.rstrip(b"\n")  # no final newline

lista = rnd.sample(vocab, 200) + [b"", b"zz-not-a-word", b"two words"]
lista += rnd.sample(lista, 40)  # duplicates
lista += [rnd.choice(vocab) for _ in range(rnd.choice([0, 80]))]  # past 256
rnd.shuffle(lista)
os.makedirs(d, exist_ok=True)
with open(os.path.join(d, "palavras.txt"), "wb") as f:
    f.write(b"\n".join(lista) + rnd.choice([b"\n", b"\r\n", b""]))
with open(os.path.join(d, "texto.txt"), "wb") as f:
    f.write(texto)
