#!/usr/bin/env python3
"""Where the last line that the first K bytes of FILE complete ends, by
the reader's rules: a line ends at a newline within the bytes a line holds
(255), or at a newline right after them that follows a carriage return;
otherwise it is cut after those 255 bytes, which then make a whole line as
soon as they are there (and the byte after them too, where the last is a
carriage return). Prints that byte offset.

usage: whole_lines.py FILE K"""
import sys

CORTE = 255
d = open(sys.argv[1], "rb").read()
k = int(sys.argv[2])
pos = fim_ok = 0
while pos < k:
    disponivel = k - pos
    limite = min(disponivel, CORTE)
    nl = d.find(b"\n", pos, pos + limite)
    fim = nl - pos if nl >= 0 else limite
    ha_nova_linha = fim < limite or (disponivel > limite and d[pos + limite] == 0x0A)
    nova_linha = ha_nova_linha and (fim < CORTE or d[pos + CORTE - 1] == 0x0D)
    if not nova_linha and not (disponivel > CORTE or
                               (disponivel == CORTE and d[pos + CORTE - 1] != 0x0D)):
        break  # cut short: no line
    pos += fim + (1 if nova_linha else 0)
    fim_ok = pos
print(fim_ok)
