#!/usr/bin/env python3
"""A plain, independent rendering of the program's whole output, for checking
the program against: reads palavras.txt and texto.txt from DIR (or the current
folder) and writes what the program must write to standard output. Options
after DIR, as the program takes them: -i (no line report), -t (every place
of each indexed word), -n (the count of its places); or --cortadas, which
prints the number of the text's lines that are cut, and nothing else."""
import os
import sys

SEPARADORES = set(b" .,;:?!-\n")
REGRA = b"-" * 74 + b"\n"
REGUA = (b"    0000000000111111111222222222233333333334444444445555555555566666666667\n"
         b"    1234567890123456789012345678901234567890123456789012345678901234567890\n")
FRASES = [b"I am a child of the universe", b"you are a profound triumph"]


def linhas(dados):
    """Lines as the reader gives them: CR before LF dropped, cut at 255 bytes."""
    partes = dados.split(b"\n")
    for k, parte in enumerate(partes):
        tem_nl = k < len(partes) - 1
        if not tem_nl and not parte:
            break
        if tem_nl and parte.endswith(b"\r"):
            parte = parte[:-1]
        corpo = parte + (b"\n" if tem_nl else b"")
        for i in range(0, len(corpo), 255):
            yield corpo[i:i + 255]


def cortadas(dados):
    """How many lines of the text are longer than a line holds: each cut
    once or more (the carriage return before a newline no part of it)."""
    partes = dados.split(b"\n")
    n = 0
    for k, parte in enumerate(partes):
        tem_nl = k < len(partes) - 1
        if tem_nl and parte.endswith(b"\r"):
            parte = parte[:-1]
        n += len(parte + (b"\n" if tem_nl else b"")) > 255
    return n


def texto(linha):
    """The line as a text: up to its first zero byte."""
    return linha.split(b"\0", 1)[0]


def palavras_de(t):
    """(word, offset) for each maximal run of word characters, cut at 255."""
    i, n = 0, len(t)
    while i < n:
        if t[i] in SEPARADORES:
            i += 1
            continue
        inicio = i
        while i < n and t[i] not in SEPARADORES and i - inicio < 255:
            i += 1
        yield t[inicio:i], inicio


def ler(caminho):
    try:
        with open(caminho, "rb") as f:
            return f.read()
    except OSError:
        return None


def main():
    pasta = sys.argv[1] if len(sys.argv) > 1 else "."
    opcoes = set(sys.argv[2:])
    if "--cortadas" in opcoes:  # the number of cut lines alone
        dados = ler(os.path.join(pasta, "texto.txt"))
        print(cortadas(dados) if dados is not None else 0)
        return
    out = bytearray()
    lista = []
    dados = ler(os.path.join(pasta, "palavras.txt"))
    if dados is not None:
        for linha in list(linhas(dados))[:256]:
            t = texto(linha)
            lista.append(t[:-1] if t.endswith(b"\n") else t)
    importantes = set(lista)
    primeira = {}
    lugares = {}
    dados = ler(os.path.join(pasta, "texto.txt"))
    if dados is not None:
        for lin, linha in enumerate(linhas(dados), 1):
            t = texto(linha)
            relato = REGUA + REGRA + b"%3d " % lin + t + REGRA
            for p, col in palavras_de(t):
                relato += b"    %s lin:%d col:%d\n" % (p, lin, col + 1)
                if p in importantes:
                    primeira.setdefault(p, (lin, col + 1))
                    lugares.setdefault(p, []).append((lin, col + 1))
            if "-i" not in opcoes:
                out += relato + REGRA
    out += REGRA + b"Indice da primeira ocorrencia das palavras importantes:\n" + REGRA
    for p in sorted(primeira):
        todos = lugares[p] if "-t" in opcoes else [primeira[p]]
        out += p + b"".join(b" lin:%d col:%d" % lc for lc in todos)
        out += (b" total:%d" % len(lugares[p]) if "-n" in opcoes else b"") + b"\n"
    out += REGRA
    for frase in FRASES:
        cod = b""
        for p, _ in palavras_de(frase):
            par = b"%d %d " % primeira.get(p, (0, 0))
            if len(cod) + len(par) > 255:
                break
            cod += par
        out += b"frase codificada: " + cod + b"\n"
    sys.stdout.buffer.write(out)


main()
