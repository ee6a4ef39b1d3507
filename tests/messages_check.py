#!/usr/bin/env python3
"""usage: messages_check.py PROGRAM CATALOGUES EXAMPLES WORK

Every message of the program, in one table, with its English and its
Portuguese: each case is run in a fresh copy of the example under LC_ALL=C
and under a pt_BR.UTF-8 locale made for the test (with TEXTDOMAINDIR at
CATALOGUES, the build's catalogues), and standard error must be exactly
the one or the other; the reasons the C library gives follow the locale
too. The report's bytes do not change with the language. Exits 77
(skipped) where no pt_BR locale can be made or no catalogue was built.
"""
import os
import shutil
import subprocess
import sys

TRY_EN = "Try 'indexador --help' for more information."
TRY_PT = "Experimente 'indexador --help' para mais informações."
ENOENT = ("No such file or directory", "Arquivo ou diretório inexistente")
EISDIR = ("Is a directory", "É um diretório")
ENOSPC = ("No space left on device", "Não há espaço disponível no dispositivo")


def usage(en, pt):
    return (f"indexador: {en}\n{TRY_EN}\n", f"indexador: {pt}\n{TRY_PT}\n")


def cut(n, en, pt):
    return (f"indexador: t.txt: {n} {en}; the line numbers count the pieces\n",
            f"indexador: t.txt: {n} {pt}; a numeração conta as partes\n")


# name, arguments, standard input, setup, (English, Portuguese).
# Setup is a function of the working folder; it may return the standard
# output to use ("full" for /dev/full) or extra environment.
def cases():
    many_p = [a for k in range(4097) for a in ("-p", "palavras.txt")]
    codes = b"".join(b"1 1\n" for _ in range(100001))
    pairs = b" ".join(b"1 1" for _ in range(50001)) + b"\n"
    return [
        ("invalid option", ["-x"], None, None, usage("invalid option -- 'x'", "opção inválida -- 'x'")),
        ("unrecognized option", ["--xyz=1"], None, None,
         usage("unrecognized option '--xyz=1'", "opção não reconhecida '--xyz=1'")),
        ("short option without its argument", ["-p"], None, None,
         usage("option requires an argument -- 'p'", "a opção requer um argumento -- 'p'")),
        ("long option without its argument", ["--frase"], None, None,
         usage("option '--frase' requires an argument", "a opção '--frase' requer um argumento")),
        ("long option given an argument", ["--indice=1"], None, None,
         usage("option '--indice' doesn't allow an argument", "a opção '--indice' não permite argumento")),
        ("too many texts", ["t"] * 65537, None, None,
         usage("more than 65536 texts", "mais de 65536 textos")),
        ("standard input as two texts", ["-", "a", "-"], None, None,
         usage("standard input can be named only once as a text",
               "a entrada padrão só pode ser nomeada uma vez como texto")),
        ("bad number of texts at once", ["-j", "0"], None, None,
         usage("invalid number of texts at once: '0' (1 to 1024)",
               "número inválido de textos de uma vez: '0' (de 1 a 1024)")),
        ("too many -p", many_p, None, None, usage("more than 4096 -p options", "mais de 4096 opções -p")),
        ("-p - twice", ["-p", "-", "-p", "-"], None, None,
         usage("standard input can be read only once by -p -",
               "a entrada padrão só pode ser lida uma vez por -p -")),
        ("-d - twice", ["-d", "-", "-d", "-"], None, None,
         usage("standard input can be read only once by -d -",
               "a entrada padrão só pode ser lida uma vez por -d -")),
        ("standard input as text and words", ["-p", "-", "-"], None, None,
         usage("standard input cannot be both the text and the words",
               "a entrada padrão não pode ser o texto e também as palavras")),
        ("standard input as codes and text", ["-d", "-", "-"], None, None,
         usage("standard input cannot give both the codes of -d and a file",
               "a entrada padrão não pode dar os códigos de -d e também um arquivo")),
        ("picture to standard output", ["-g", "-"], None, None,
         usage("the picture of -g goes to a file, not to standard output",
               "o gráfico de -g vai para um arquivo, e não para a saída padrão")),
        ("picture with -d", ["-g", "p.svg", "-d", "1 1"], None, None,
         usage("-d draws no picture: -g and -d do not combine",
               "-d não desenha gráfico: -g e -d não se combinam")),
        ("code not a number", ["-d", "1 1x"], None, None,
         usage("-d 1: '1x' is not a decimal number", "-d 1: '1x' não é um número decimal")),
        ("code negative", ["-d", "1 -3"], None, None,
         usage("-d 1: '-3' is negative", "-d 1: '-3' é negativo")),
        ("code too large", ["-d", "1 9223372036854775808"], None, None,
         usage("-d 1: '9223372036854775808' is past 2^63 - 1",
               "-d 1: '9223372036854775808' passa de 2^63 - 1")),
        ("code of an odd count", ["-d", "1 1 2"], None, None,
         usage("-d 1: a number without its pair: the numbers come in pairs",
               "-d 1: um número sem par: os números vêm em pares")),
        ("code on a line of standard input", ["-d", "-"], b"1 1\n+2 1\n", None,
         usage("-d 1, line 2: '+2' is not a decimal number",
               "-d 1, linha 2: '+2' não é um número decimal")),
        ("too many codes", ["-d", "-"], codes, None,
         usage("-d 1, line 100001: more than 100000 codes",
               "-d 1, linha 100001: mais de 100000 códigos")),
        ("too many pairs", ["-d", "-"], pairs + pairs, None,
         usage("-d 1, line 2: more than 100000 pairs", "-d 1, linha 2: mais de 100000 pares")),
        ("file missing", ["nada.txt"], None, None,
         tuple(f"indexador: nada.txt: {r}\n" for r in ENOENT)),
        ("read error", ["-i", "pasta"], None, lambda w: os.mkdir(os.path.join(w, "pasta")),
         (f"indexador: pasta: read error: {EISDIR[0]}\n",
          f"indexador: pasta: erro de leitura: {EISDIR[1]}\n")),
        ("write error", [], None, lambda w: {"stdout": "/dev/full"},
         (f"indexador: write error: {ENOSPC[0]}\n", f"indexador: erro de escrita: {ENOSPC[1]}\n")),
        ("temporary file", ["-i", "-t", "a.txt"], None, temporary_file_case,
         (f"indexador: temporary file: {ENOENT[0]}\n",
          f"indexador: arquivo temporário: {ENOENT[1]}\n")),
        ("one line cut", ["-i", "t.txt"], None, lambda w: write(w, "t.txt", b"x" * 300 + b"\n"),
         cut(1, "line longer than 254 bytes was split", "linha com mais de 254 bytes foi dividida")),
        ("lines cut", ["-i", "t.txt"], None, lambda w: write(w, "t.txt", (b"x" * 300 + b"\n") * 3),
         cut(3, "lines longer than 254 bytes were split",
             "linhas com mais de 254 bytes foram divididas")),
        ("words past the limit", ["-i", "-p", "w.txt"], None,
         lambda w: write(w, "w.txt", b"".join(b"w%d\n" % k for k in range(300))),
         ("indexador: w.txt: the words past the 256th were ignored\n",
          "indexador: w.txt: as palavras além da 256ª foram ignoradas\n")),
        ("input is the output", ["-i"], None, lambda w: {"stdout": os.path.join(w, "texto.txt"),
                                                         "append": True},
         ("indexador: texto.txt: input file is also the output\n",
          "indexador: texto.txt: o arquivo de entrada é também a saída\n")),
        ("picture over standard output", ["-i", "-g", "out"], None,
         lambda w: {"stdout": os.path.join(w, "out")},
         ("indexador: out: the picture's file is also standard output\n",
          "indexador: out: o arquivo do gráfico é também a saída padrão\n")),
    ]


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def temporary_file_case(folder):
    # More places than either table holds (each half of the text has its
    # own), and a temporary folder that is not there.
    write(folder, "a.txt", b"a\n" * 1100000)
    write(folder, "palavras.txt", b"a\n")
    return {"env": {"TMPDIR": os.path.join(folder, "nenhuma")}}


def run_case(prog, work, examples, case, env):
    name, args, stdin, setup, _ = case
    folder = os.path.join(work, name.replace(" ", "_"))
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for f in ("palavras.txt", "texto.txt"):
        shutil.copy(os.path.join(examples, f), folder)
    extra = (setup(folder) if setup else None) or {}
    stdout_path = extra.get("stdout", os.path.join(folder, "stdout"))
    mode = "ab" if extra.get("append") else "wb"
    with open(stdout_path, mode) as out:
        p = subprocess.run([prog] + args, cwd=folder, input=stdin or b"", stdout=out,
                           stderr=subprocess.PIPE, env=dict(env, **extra.get("env", {})),
                           timeout=60)
    return p.stderr.decode("utf-8", errors="replace")


def main():
    prog, catalogues, examples, work = (os.path.abspath(a) for a in sys.argv[1:5])
    os.makedirs(work, exist_ok=True)
    if not os.path.exists(os.path.join(catalogues, "pt_BR", "LC_MESSAGES", "indexador.mo")):
        print("no catalogue was built (msgfmt missing): skipped")
        return 77
    made = subprocess.run(["localedef", "-i", "pt_BR", "-f", "UTF-8",
                           os.path.join(work, "pt_BR.UTF-8")], capture_output=True)
    if made.returncode not in (0, 1) or not os.path.isdir(os.path.join(work, "pt_BR.UTF-8")) \
            or not os.path.exists("/usr/share/locale/pt_BR/LC_MESSAGES/libc.mo"):
        print("no pt_BR locale, or none of the C library's translations, here: skipped")
        return 77
    base = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "LANGUAGE"}
    c = dict(base, LC_ALL="C", TEXTDOMAINDIR=catalogues)
    pt = dict(base, LC_ALL="pt_BR.UTF-8", LOCPATH=work, TEXTDOMAINDIR=catalogues)
    failures = 0
    for case in cases():
        for env, want, language in ((c, case[4][0], "English"), (pt, case[4][1], "Portuguese")):
            got = run_case(prog, work, examples, case, env)
            if got != want:
                failures += 1
                print(f"{case[0]} ({language}):\n  want {want!r}\n  got  {got!r}")
    # --help and --version speak the language too; the report does not.
    for env, help_line, licence in ((c, "Usage: indexador [OPTION]... [TEXT]...", "MIT License"),
                                    (pt, "Uso: indexador [OPÇÃO]... [TEXTO]...", "Licença MIT")):
        shown = subprocess.run([prog, "--help"], env=env, capture_output=True, text=True).stdout
        version = subprocess.run([prog, "--version"], env=env, capture_output=True, text=True).stdout
        if shown.split("\n")[0] != help_line or version.split("\n")[2].split(" <")[0] != licence:
            failures += 1
            print(f"--help or --version not in the language of {env['LC_ALL']}")
    reports = {subprocess.run([prog, "texto.txt"], cwd=examples, env=env,
                              capture_output=True).stdout for env in (c, pt)}
    if len(reports) != 1:
        failures += 1
        print("the report changes with the language")
    print(f"{len(cases())} messages in two languages: {failures} wrong")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
