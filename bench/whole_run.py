#!/usr/bin/env python3
"""Whole-run benchmark: the program against the cost of writing its own
output, against other tools on the same text, and on other shapes of text;
interleaved rounds, medians, each ratio printed beside its target with
whether it is met, and the median of the rounds' own ratios beside it.

usage: whole_run.py PROGRAM [--gen GEN.PY] [--rounds N] [--work DIR] [--big MB]
                    [--also NAME=PROGRAM ...] [--before PROGRAM] [--places] [--places-only]

GEN.PY makes texto.txt and palavras.txt of a given size (default:
gen_input.py beside this script, seed 1). From the 10 MB text this script
also makes the same text with every line ending in CR LF, and the same
words in lines of 400 bytes. Every run writes to a new file after a sync,
so none pays for the write-back of another. Each --also program (another
build, or the one before a change) is timed in the same rounds on the 10 MB
and big texts, its output checked equal to PROGRAM's, and given as a ratio
to PROGRAM's. A --before program (the build before a change that must not
slow the program down) is timed in the same rounds, the whole run and -i
on the 10 MB text, its outputs checked equal, and PROGRAM's time given as
a ratio to it, each against its target."""
import argparse
import filecmp
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def run(cmd, cwd, out_path, stdin_path=None, env=None):
    """Wall time in seconds of one command, its standard output a new file
    (or /dev/null), its standard input `stdin_path` or nothing. A command
    given as a string runs under sh (for a pipe)."""
    if out_path != os.devnull and os.path.exists(out_path):
        os.remove(out_path)  # no run pays for truncating the last one's output
    # Nor for writing it back: a run that follows one of a gigabyte would
    # otherwise be slowed down by the kernel flushing that one's pages.
    os.sync()
    shell = isinstance(cmd, str)
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    with open(out_path, "wb") as out:
        start = time.perf_counter()
        status = subprocess.run(cmd, cwd=cwd, stdout=out, stdin=stdin, stderr=subprocess.DEVNULL,
                                shell=shell, env=env).returncode
        elapsed = time.perf_counter() - start
    if stdin_path:
        stdin.close()
    if status not in (0, 1):  # grep says 1 for no match
        sys.exit(f"{cmd} failed with status {status}")
    return elapsed


def peak_rss(prog, cwd, fixed_layout, args=()):
    """Peak resident size in KiB, as GNU time measures it (from its own small
    fork, not from this interpreter's). With `fixed_layout`, address-space
    randomization is off for the run (setarch -R): the shared libraries then
    sit at the same addresses every time, and the pages the kernel maps
    around each fault in them are the same, so the figure is exact."""
    cmd = (["setarch", "-R", prog] if fixed_layout else [prog]) + list(args)
    with tempfile.NamedTemporaryFile() as t:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", t.name] + cmd, cwd=cwd,
                       stdout=subprocess.DEVNULL, check=True)
        return int(open(t.name).read().split()[-1])


def heap_allocations(prog, cwd):
    """The allocation count valgrind reports for one run, or None."""
    if shutil.which("valgrind") is None:
        return None
    r = subprocess.run(["valgrind", prog], cwd=cwd, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True)
    for line in r.stderr.splitlines():
        if "total heap usage:" in line:
            return int(line.split("total heap usage:")[1].split("allocs")[0].replace(",", ""))
    return None


PLACES_ROUNDS = 5


def every_place(prog, work):
    """-i -t on a text of 1 GB whose one important word occurs about 10^8
    times: its time against dd writing as many bytes, its peak resident
    size, and that it leaves nothing in its temporary folder."""
    d = os.path.join(work, "places")
    os.makedirs(d, exist_ok=True)
    texto = os.path.join(d, "texto.txt")
    if not os.path.exists(texto):
        block = b"a bc de fg\n" * 100000
        with open(texto, "wb") as f:
            for _ in range((1 << 30) // len(block)):
                f.write(block)
        with open(os.path.join(d, "palavras.txt"), "wb") as f:
            f.write(b"a\n")
    tmp = os.path.join(d, "tmp")
    os.makedirs(tmp, exist_ok=True)
    env = dict(os.environ, TMPDIR=tmp)
    out = os.path.join(d, "out")
    # The text read once first, as every other text here is by the rounds
    # before its runs: dd reads nothing, and a gigabyte read from the disk
    # would time the disk. Then a few rounds of both in turn, as the disk's
    # write-back makes single runs of gigabytes differ by half and more.
    run(["cat", "texto.txt"], d, os.devnull)
    size = None
    t_progs, t_dds = [], []
    for _ in range(PLACES_ROUNDS):
        t_progs.append(run([prog, "-i", "-t"], d, out, env=env))
        size = os.path.getsize(out)
        t_dds.append(run(["dd", "if=/dev/zero", "bs=1M", "iflag=count_bytes", f"count={size}",
                          "status=none"], d, out))
    os.remove(out)
    t_prog, t_dd = statistics.median(t_progs), statistics.median(t_dds)
    rss = None
    if os.access("/usr/bin/time", os.X_OK):
        with tempfile.NamedTemporaryFile() as t:
            subprocess.run(["/usr/bin/time", "-f", "%M", "-o", t.name, prog, "-i", "-t"], cwd=d,
                           stdout=subprocess.DEVNULL, env=env, check=True)
            rss = int(open(t.name).read().split()[-1])
    left = os.listdir(tmp)
    r = t_prog / t_dd
    # The least of each too: on a machine whose dd runs here differ by
    # several times from one to the next, the medians of a few rounds may
    # compare a fast run with a slow one.
    print(f"1 GB, least of each: -i -t {min(t_progs):.2f} s, dd {min(t_dds):.2f} s: "
          f"{min(t_progs) / min(t_dds):.2f}")
    print(f"1 GB text of about 10^8 places, -i -t: {t_prog:.2f} s for {size / 2**30:.2f} GiB, "
          f"dd {t_dd:.2f} s (medians of {PLACES_ROUNDS} rounds): {r:.2f} {'met' if r <= 1.5 else 'MISSED'} target <= 1.5; "
          f"peak resident size {rss} KiB {'met' if rss is not None and rss <= 24 * 1024 else 'MISSED'}"
          f" target <= 24 MiB; left in its temporary folder: {len(left)} files")


def make_variants(plain, work):
    """The plain 10 MB text with CR LF line ends, and its words in lines of
    400 bytes (which the program cuts at 255), each in a folder of its own."""
    text = open(os.path.join(plain, "texto.txt"), "rb").read()
    variants = {}
    for name in ("crlf", "long_lines"):
        d = os.path.join(work, f"10mb_{name}")
        variants[name] = d
        if os.path.exists(os.path.join(d, "texto.txt")):
            continue
        os.makedirs(d, exist_ok=True)
        shutil.copy(os.path.join(plain, "palavras.txt"), d)
        if name == "crlf":
            body = text.replace(b"\n", b"\r\n")
        else:
            lines, line = [], b""
            for w in text.split():
                if line and len(line) + 1 + len(w) > 400:
                    lines.append(line)
                    line = b""
                line = line + b" " + w if line else w
            lines.append(line)
            body = b"\n".join(lines) + b"\n"
        with open(os.path.join(d, "texto.txt"), "wb") as f:
            f.write(body)
    return variants


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program")
    ap.add_argument("--gen", default=os.path.join(HERE, "gen_input.py"))
    ap.add_argument("--rounds", type=int, default=21)
    ap.add_argument("--work", default=None)
    ap.add_argument("--big", type=int, default=100)
    ap.add_argument("--also", action="append", default=[], metavar="NAME=PROGRAM")
    ap.add_argument("--before", default=None, metavar="PROGRAM")
    ap.add_argument("--places", action="store_true",
                    help="also time -i -t on a 1 GB text of 10^8 places against dd, in a few rounds")
    ap.add_argument("--places-only", action="store_true", help="time only that, and stop")
    a = ap.parse_args()
    before = os.path.abspath(a.before) if a.before else None
    also = {name: os.path.abspath(p) for name, p in (x.split("=", 1) for x in a.also)}
    prog = os.path.abspath(a.program)
    work = os.path.abspath(a.work) if a.work else tempfile.mkdtemp(prefix="indexador_bench_")
    big = a.big
    if a.places_only:
        every_place(prog, work)
        return
    dirs = {}
    for mb in (1, 10, big):
        d = os.path.join(work, f"{mb}mb")
        if not os.path.exists(os.path.join(d, "texto.txt")):
            subprocess.run([sys.executable, a.gen, d, str(mb), "1"], check=True)
        dirs[mb] = d
    variants = make_variants(dirs[10], work)
    # A Portuguese-like 10 MB text, for the options that compare words as a reader does.
    portugues = os.path.join(work, "10mb_portugues")
    if not os.path.exists(os.path.join(portugues, "texto.txt")):
        subprocess.run([sys.executable, a.gen, portugues, "10", "1", "--portugues"], check=True)
    out = os.path.join(work, "out")
    expected = {}
    for mb in (10, big):
        expected[mb] = os.path.join(dirs[mb], "expected_output")
        run([prog], dirs[mb], expected[mb])
    for name, other in also.items():
        for mb in (10, big):
            got = os.path.join(work, "also_output")
            run([other], dirs[mb], got)
            if not filecmp.cmp(got, expected[mb], shallow=False):
                sys.exit(f"{name}: its output on the {mb} MB text differs from {a.program}'s")
            os.remove(got)
    if before:
        for args in ([], ["-i"]):
            mine, theirs = os.path.join(work, "mine_output"), os.path.join(work, "before_output")
            run([prog] + args, dirs[10], mine)
            run([before] + args, dirs[10], theirs)
            if not filecmp.cmp(mine, theirs, shallow=False):
                sys.exit(f"--before: its output of {args} on the 10 MB text differs")
            os.remove(mine)
            os.remove(theirs)

    # 64 texts of 1 MB (links to the 1 MB text), and 640 for the memory.
    many = os.path.join(work, "many")
    os.makedirs(many, exist_ok=True)
    shutil.copy(os.path.join(dirs[1], "palavras.txt"), many)
    names = [f"t{k:03}.txt" for k in range(640)]
    for n in names:
        if not os.path.exists(os.path.join(many, n)):
            os.link(os.path.join(dirs[1], "texto.txt"), os.path.join(many, n))
    many_output = os.path.join(work, "many_output")
    run([prog] + names[:64], many, many_output)
    many_size = os.path.getsize(many_output)
    os.remove(many_output)

    def zero(mb):  # dd writing as many bytes as the report holds, from /dev/zero
        size = os.path.getsize(expected[mb])
        return ["dd", "if=/dev/zero", "bs=1M", "iflag=count_bytes", f"count={size}", "status=none"]

    def copy(mb):  # dd copying the report itself
        return ["dd", f"if={expected[mb]}", "bs=64k", "status=none"]

    # As many bytes as --json prints on the 10 MB text, for dd to write.
    json_path = os.path.join(work, "json_output")
    run([prog, "--json"], dirs[10], json_path)
    json_size = os.path.getsize(json_path)
    os.remove(json_path)
    # 1000 pairs spread over the 10 MB text, for -d.
    with open(os.path.join(dirs[10], "texto.txt"), "rb") as f:
        lines10 = f.read().count(b"\n")
    code1000 = " ".join(f"{1 + i * lines10 // 1000} {1 + 4 * (i % 3)}" for i in range(1000))
    c_locale = dict(os.environ, LC_ALL="C")
    plot = os.path.join(work, "grafico.svg")
    texto10 = os.path.join(dirs[10], "texto.txt")
    # name: (command, folder, standard input, output, environment)
    cmds = {
        "prog10": ([prog], dirs[10], None, out, None),
        "named10": ([prog, "texto.txt"], dirs[10], None, out, None),
        "stdin10": ([prog, "-"], dirs[10], texto10, out, None),
        "pipe10": (f"cat texto.txt | exec {prog} -", dirs[10], None, out, None),
        # The text named, through the same shell: the pipe's yardstick, so
        # that the shell's own start is in both or in neither.
        "shnamed10": (f"exec {prog} texto.txt", dirs[10], None, out, None),
        # The same pipeline of the shell's, with the text named: what the
        # pipeline costs by itself, which the ratio above counts too.
        "truepipe10": (f"true | exec {prog} texto.txt", dirs[10], None, out, None),
        "zero10": (zero(10), dirs[10], None, out, None),
        "copy10": (copy(10), dirs[10], None, out, None),
        "grep10": (["grep", "-o", "-n", "-b", "-w", "-F", "-f", "palavras.txt", "texto.txt"],
                   dirs[10], None, out, None),
        "index10": ([prog, "-i"], dirs[10], None, out, None),
        "count10": ([prog, "-n"], dirs[10], None, out, None),
        "every10": ([prog, "-t"], dirs[10], None, out, None),
        "indexevery10": ([prog, "-i", "-t"], dirs[10], None, out, None),
        "decode10": ([prog, "-d", code1000], dirs[10], None, out, None),
        "json10": ([prog, "--json"], dirs[10], None, out, None),
        "zerojson10": (["dd", "if=/dev/zero", "bs=1M", "iflag=count_bytes",
                        f"count={json_size}", "status=none"], dirs[10], None, out, None),
        "indexjson10": ([prog, "-i", "--json"], dirs[10], None, out, None),
        "plot10": ([prog, "-g", plot], dirs[10], None, out, None),
        "many64": ([prog] + names[:64], many, None, out, None),
        "zeromany64": (["dd", "if=/dev/zero", "bs=1M", "iflag=count_bytes", f"count={many_size}",
                        "status=none"], many, None, out, None),
        "manyindex64": ([prog, "-i"] + names[:64], many, None, out, None),
        "manyindex64j1": ([prog, "-i", "-j", "1"] + names[:64], many, None, out, None),
        "wc10": (["wc", "-w", "texto.txt"], dirs[10], None, out, c_locale),
        "cat10": (["cat", "texto.txt"], dirs[10], None, os.devnull, None),
        "caixa10": ([prog, "-I"], dirs[10], None, out, None),
        "indexcomparado10": ([prog, "-i", "-I", "-A"], dirs[10], None, out, None),
        "pt10": ([prog], portugues, None, out, None),
        "ptcaixa10": ([prog, "-I"], portugues, None, out, None),
        "pttres10": ([prog, "-I", "-A", "-L"], portugues, None, out, None),
        "ptindex10": ([prog, "-i"], portugues, None, out, None),
        "ptindexcomparado10": ([prog, "-i", "-I", "-A"], portugues, None, out, None),
        "crlf10": ([prog], variants["crlf"], None, out, None),
        "long10": ([prog], variants["long_lines"], None, out, None),
        "progbig": ([prog], dirs[big], None, out, None),
        "indexbig": ([prog, "-i"], dirs[big], None, out, None),
        "catbig": (["cat", "texto.txt"], dirs[big], None, os.devnull, None),
        "zerobig": (zero(big), dirs[big], None, out, None),
        "copybig": (copy(big), dirs[big], None, out, None),
    }
    if before:
        cmds["before10"] = ([before], dirs[10], None, out, None)
        cmds["beforeindex10"] = ([before, "-i"], dirs[10], None, out, None)
    for name, other in also.items():
        cmds[name + "10"] = ([other], dirs[10], None, out, None)
        cmds[name + "big"] = ([other], dirs[big], None, out, None)
    times = {k: [] for k in cmds}
    for _ in range(a.rounds):
        for k, (cmd, cwd, stdin, dest, env) in cmds.items():
            times[k].append(run(cmd, cwd, dest, stdin, env))
    if os.path.exists(out):
        os.remove(out)
    have_time = os.access("/usr/bin/time", os.X_OK)
    have_setarch = shutil.which("setarch") is not None
    rss = {(mb, fixed): [] for mb in (1, big) for fixed in (True, False)}
    for mb, fixed in rss:
        for _ in range(a.rounds if have_time and (have_setarch or not fixed) else 0):
            rss[(mb, fixed)].append(peak_rss(prog, dirs[mb], fixed))

    med = {k: statistics.median(v) for k, v in times.items()}
    # Every run's time, for reading how noisy the machine was.
    print("each run, ms: " + "; ".join(
        f"{k} " + " ".join(f"{t * 1000:.0f}" for t in sorted(v)) for k, v in times.items()))
    out_mb = os.path.getsize(expected[10]) / 2**20
    print(f"machine: {os.cpu_count()} cores; {a.rounds} interleaved rounds; medians")

    def line(label, key):
        print(f"  {label:44s} {med[key] * 1000:8.1f} ms")

    def by_rounds(num, den):
        # The rounds ran the two in turn: the median of their ratios, round
        # by round, is what the hour's drift moves least.
        return statistics.median(x / y for x, y in zip(times[num], times[den]))

    def ratio(label, num, den, limit=None, strict=False, note=""):
        # The target: under `limit` (strict) or at most it; none if None.
        r = med[num] / med[den]
        verdict, target = "", "-"
        if limit is not None:
            verdict = "met" if (r < limit if strict else r <= limit) else "MISSED"
            target = f"{'<' if strict else '<='} {limit:g}"
        print(f"  {label:44s} {r:8.3f}  {verdict:6s} target {target}{note}"
              f"  (by rounds {by_rounds(num, den):.3f})")

    print(f"10 MB text, {out_mb:.0f} MB of report:")
    for label, key in (("indexador > OUT", "prog10"), ("dd if=/dev/zero bs=1M > OUT (same bytes)", "zero10"),
                       ("dd copying the report, bs=64k", "copy10"), ("grep -owbnFf", "grep10"),
                       ("indexador -i", "index10"), ("LC_ALL=C wc -w texto.txt", "wc10"),
                       ("cat texto.txt > /dev/null", "cat10")):
        line(label, key)
    ratio("indexador / dd from /dev/zero", "prog10", "zero10", 1.15, note=" (stretch 1.05)")
    ratio("indexador / dd copying the report", "prog10", "copy10", 0.85)
    ratio("indexador / grep", "prog10", "grep10", 0.5)
    ratio("indexador -i / wc -w", "index10", "wc10", 1, strict=True)
    ratio("indexador -i / cat", "index10", "cat10", 3)
    ratio("  the same, against the target of many processors", "index10", "cat10", 1.5)
    ratio("indexador - < texto.txt / indexador texto.txt", "stdin10", "named10", 1.05)
    ratio("cat texto.txt | indexador - / indexador texto.txt, both under sh", "pipe10", "shnamed10",
          1.05)
    ratio("  the same / indexador texto.txt with no shell", "pipe10", "named10",
          note=" (the shell's start in one only)")
    ratio("  the same / true | indexador texto.txt", "pipe10", "truepipe10",
          note=" (the shell's pipeline taken out of both)")
    ratio("indexador -n / indexador", "count10", "prog10", 1.03)
    ratio("indexador -t / indexador", "every10", "prog10", 1.10)
    ratio("indexador -i -t / indexador -i", "indexevery10", "index10", 2)
    ratio("indexador -d (1000 pairs) / indexador -i", "decode10", "index10", 1.2)
    ratio("indexador --json / dd writing as many bytes", "json10", "zerojson10", 1.2)
    ratio("indexador -i --json / indexador -i", "indexjson10", "index10", 1.10)
    ratio("indexador -g / indexador", "plot10", "prog10", 1.05)
    ratio("64 texts of 1 MB / dd writing as many bytes", "many64", "zeromany64", 1.15)
    ratio("64 texts, -i / the same with -j 1", "manyindex64", "manyindex64j1", 0.2,
          note=f" (at least 5 times faster, on {os.cpu_count()} processors)")
    ratio("indexador -I / indexador", "caixa10", "prog10", 1.10)
    ratio("indexador -i -I -A / indexador -i", "indexcomparado10", "index10", 1.5)
    ratio("Portuguese-like text: -I / no option", "ptcaixa10", "pt10", 1.25)
    ratio("Portuguese-like text: -I -A -L / no option", "pttres10", "pt10", 1.5)
    ratio("Portuguese-like text: -i -I -A / -i", "ptindexcomparado10", "ptindex10", 1.5)
    ratio("CR LF text / plain text", "crlf10", "prog10", 1.10)
    ratio("400-byte lines / plain text", "long10", "prog10", 1.10)
    print(f"{big} MB text:")
    line("indexador > OUT", "progbig")
    ratio("indexador / dd from /dev/zero", "progbig", "zerobig", 1.15, note=" (stretch 1.05)")
    ratio("indexador / dd copying the report", "progbig", "copybig", 0.85)
    ratio(f"{big} MB / 10 MB", "progbig", "prog10", big / 10 * 1.05)
    ratio(f"indexador -i / cat, {big} MB", "indexbig", "catbig", 1.0)
    if before:
        print("against the build before the change, the same rounds:")
        # One text stays within 2% of the build before many texts were made.
        ratio("indexador / before, the whole run", "prog10", "before10", 1.02)
        ratio("indexador -i / before -i", "index10", "beforeindex10", 1.02)
    for name in also:
        for size, key in (("10 MB", "10"), (f"{big} MB", "big")):
            print(f"  {name} on {size}: {med[name + key] * 1000:.1f} ms; {name} / indexador = "
                  f"{med[name + key] / med['prog' + key]:.3f} by medians, "
                  f"{by_rounds(name + key, 'prog' + key):.3f} by the median of the rounds' ratios")
    least = {k: min(v) for k, v in times.items()}
    print(f"least of each: indexador / dd from /dev/zero = {least['prog10'] / least['zero10']:.2f} "
          f"on 10 MB, {least['progbig'] / least['zerobig']:.2f} on {big} MB; "
          f"{big} MB / 10 MB = {least['progbig'] / least['prog10']:.2f}; "
          f"64 texts / dd = {least['many64'] / least['zeromany64']:.2f}; "
          f"-i -t / -i = {least['indexevery10'] / least['index10']:.2f}; "
          f"-i / cat = {least['indexbig'] / least['catbig']:.2f} on {big} MB")
    if not have_time:
        print("peak resident size: not measured (needs GNU time, Debian package 'time')")
    # With the address layout randomized, identical runs differ by up to
    # ~300 KiB here (the kernel maps the pages around a fault in a shared
    # library in aligned windows, which fall differently each time), so the
    # fixed layout gives the comparison and the randomized range is shown too.
    for fixed, name in ((True, "fixed layout, median"), (False, "randomized layout, median")):
        if not rss[(1, fixed)]:
            continue
        r1, rb = statistics.median(rss[(1, fixed)]), statistics.median(rss[(big, fixed)])
        print(f"peak resident size ({name}): {r1:.0f} KiB on 1 MB, {rb:.0f} KiB on {big} MB"
              f"  (difference {rb - r1:+.0f} KiB; target within 64, under 4096)")
    if rss[(1, False)]:
        every = rss[(1, False)] + rss[(big, False)]
        print(f"  randomized layout, every run: {min(every)} to {max(every)} KiB")
    if have_time and have_setarch:
        plain = statistics.median(peak_rss(prog, dirs[10], True) for _ in range(5))
        drawn = statistics.median(peak_rss(prog, dirs[10], True, ["-g", plot]) for _ in range(5))
        print(f"peak resident size on 10 MB, fixed layout: {plain:.0f} KiB, with -g {drawn:.0f} KiB"
              f"  (difference {drawn - plain:+.0f} KiB; target within 1024)")
        pt_plain = statistics.median(peak_rss(prog, portugues, True) for _ in range(5))
        pt_three = statistics.median(peak_rss(prog, portugues, True, ["-I", "-A", "-L"])
                                     for _ in range(5))
        pt_index = statistics.median(peak_rss(prog, portugues, True, ["-i", "-I", "-A", "-L"])
                                     for _ in range(5))
        print(f"peak resident size on the Portuguese-like text, fixed layout: {pt_plain:.0f} KiB, "
              f"with -I -A -L {pt_three:.0f} KiB (difference {pt_three - pt_plain:+.0f} KiB; target "
              f"within 1024), with -i -I -A -L {pt_index:.0f} KiB")
    if have_time:
        for count in (64, 640):
            peak = statistics.median(peak_rss(prog, many, False, ["-i", "-j", "15"] + names[:count])
                                     for _ in range(5))
            print(f"peak resident size of the largest process, -i -j 15 on {count} texts of 1 MB: "
                  f"{peak:.0f} KiB (at most 15 such processes at once)")
    heap = {mb: heap_allocations(prog, dirs[mb]) for mb in (1, 10)}
    if None not in heap.values():
        print(f"heap allocations (valgrind): {heap[1]} on 1 MB, {heap[10]} on 10 MB"
              "  (target: the same)")
    if a.places:
        every_place(prog, work)
    if a.work is None:
        shutil.rmtree(work)


main()
