#!/usr/bin/env python3
"""Whole-run benchmark: the program against copying its own output with dd
and against grep on the same input, interleaved, medians of several rounds.

usage: whole_run.py PROGRAM [--gen GEN.PY] [--rounds N] [--work DIR] [--big MB]
                    [--also NAME=PROGRAM ...]

GEN.PY makes texto.txt and palavras.txt of a given size (default:
gen_input.py beside this script, seed 1). Prints the medians, the ratios,
the peak resident size of 1 MB and big runs, and how the time grows from
10 MB to the big size. Each --also program (another
build, say without link-time optimization, or the one before a change) is
timed in the same interleaved rounds on both texts, its output checked equal
to PROGRAM's, and its time given as a ratio to PROGRAM's."""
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


def run(cmd, cwd, out_path, fresh=None):
    """Wall time in seconds of one command writing to a new file: `out_path`,
    its standard output, or `fresh`, a file it opens itself."""
    for path in (out_path, fresh):
        if path and path != os.devnull and os.path.exists(path):
            os.remove(path)  # no run pays for truncating the last one's output
    # Nor for writing it back: a run that follows one of a gigabyte would
    # otherwise be slowed down by the kernel flushing that one's pages.
    os.sync()
    with open(out_path, "wb") as out:
        start = time.perf_counter()
        status = subprocess.run(cmd, cwd=cwd, stdout=out, stderr=subprocess.DEVNULL).returncode
        elapsed = time.perf_counter() - start
    if status not in (0, 1):  # grep says 1 for no match
        sys.exit(f"{cmd[0]} failed with status {status}")
    return elapsed


def peak_rss(prog, cwd, fixed_layout):
    """Peak resident size in KiB, as GNU time measures it (from its own small
    fork, not from this interpreter's). With `fixed_layout`, address-space
    randomization is off for the run (setarch -R): the shared libraries then
    sit at the same addresses every time, and the pages the kernel maps
    around each fault in them are the same, so the figure is exact."""
    cmd = ["setarch", "-R", prog] if fixed_layout else [prog]
    with tempfile.NamedTemporaryFile() as t:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", t.name] + cmd, cwd=cwd,
                       stdout=subprocess.DEVNULL, check=True)
        return int(open(t.name).read().split()[-1])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program")
    ap.add_argument("--gen", default=os.path.join(HERE, "gen_input.py"))
    ap.add_argument("--rounds", type=int, default=11)
    ap.add_argument("--work", default=None)
    ap.add_argument("--big", type=int, default=100)
    ap.add_argument("--also", action="append", default=[], metavar="NAME=PROGRAM")
    a = ap.parse_args()
    also = dict(x.split("=", 1) for x in a.also)
    also = {name: os.path.abspath(p) for name, p in also.items()}
    prog = os.path.abspath(a.program)
    work = os.path.abspath(a.work) if a.work else tempfile.mkdtemp(prefix="indexador_bench_")
    sizes = [1, 10, a.big]
    dirs = {}
    for mb in sizes:
        d = os.path.join(work, f"{mb}mb")
        if not os.path.exists(os.path.join(d, "texto.txt")):
            subprocess.run([sys.executable, a.gen, d, str(mb), "1"], check=True)
        dirs[mb] = d
    out = os.path.join(work, "out")
    expected = {}
    for mb in (10, a.big):
        expected[mb] = os.path.join(dirs[mb], "expected_output")
        run([prog], dirs[mb], expected[mb])

    for name, other in also.items():
        for mb in (10, a.big):
            got = os.path.join(work, "also_output")
            run([other], dirs[mb], got)
            if not filecmp.cmp(got, expected[mb], shallow=False):
                sys.exit(f"{name}: its output on the {mb} MB text differs from {a.program}'s")
            os.remove(got)

    times = {k: [] for k in ("prog10", "dd10", "grep10", "progbig", "ddbig")}
    for name in also:
        times[name + "10"], times[name + "big"] = [], []
    rss = {(mb, fixed): [] for mb in (1, a.big) for fixed in (True, False)}
    grep = ["grep", "-o", "-n", "-b", "-w", "-F", "-f", "palavras.txt", "texto.txt"]
    for _ in range(a.rounds):
        times["prog10"].append(run([prog], dirs[10], out))
        times["dd10"].append(run(["dd", f"if={expected[10]}", f"of={out}", "bs=64k"], dirs[10], os.devnull, out))
        times["grep10"].append(run(grep, dirs[10], out))
        times["progbig"].append(run([prog], dirs[a.big], out))
        times["ddbig"].append(run(["dd", f"if={expected[a.big]}", f"of={out}", "bs=64k"], dirs[a.big], os.devnull, out))
        for name, other in also.items():
            times[name + "10"].append(run([other], dirs[10], out))
            times[name + "big"].append(run([other], dirs[a.big], out))
    os.remove(out)
    have_time = os.access("/usr/bin/time", os.X_OK)
    have_setarch = shutil.which("setarch") is not None
    for mb, fixed in rss:
        for _ in range(a.rounds if have_time and (have_setarch or not fixed) else 0):
            rss[(mb, fixed)].append(peak_rss(prog, dirs[mb], fixed))

    med = {k: statistics.median(v) for k, v in times.items()}
    # Every run's time, for reading how noisy the machine was.
    print("each run, ms: " + "; ".join(
        f"{k} " + " ".join(f"{t * 1000:.0f}" for t in sorted(v)) for k, v in times.items()))
    out_mb = os.path.getsize(expected[10]) / 2**20
    print(f"machine: {os.cpu_count()} cores; {a.rounds} interleaved rounds; medians")
    print(f"10 MB text, {out_mb:.0f} MB of output:")
    print(f"  indexador      {med['prog10'] * 1000:8.1f} ms")
    print(f"  dd (copy)      {med['dd10'] * 1000:8.1f} ms   indexador / dd   = {med['prog10'] / med['dd10']:.2f}  (target <= 1.5, stretch 1.3)")
    print(f"  grep -owFf     {med['grep10'] * 1000:8.1f} ms   indexador / grep = {med['prog10'] / med['grep10']:.2f}  (target <= 0.5)")
    print(f"{a.big} MB text:")
    print(f"  indexador      {med['progbig'] * 1000:8.1f} ms   {a.big} MB / 10 MB = {med['progbig'] / med['prog10']:.2f}  (target <= {a.big / 10 * 1.05:.1f})")
    print(f"  dd (copy)      {med['ddbig'] * 1000:8.1f} ms   indexador / dd   = {med['progbig'] / med['ddbig']:.2f}")
    for name in also:
        for size, key in (("10 MB", "10"), (f"{a.big} MB", "big")):
            ratios = sorted(x / y for x, y in zip(times[name + key], times["prog" + key]))
            print(f"  {name} on {size}: {med[name + key] * 1000:.1f} ms; {name} / indexador = "
                  f"{med[name + key] / med['prog' + key]:.3f} by medians, "
                  f"{statistics.median(ratios):.3f} by the median of the rounds' ratios")
    least = {k: min(v) for k, v in times.items()}
    print(f"least of each: indexador / dd = {least['prog10'] / least['dd10']:.2f} on 10 MB, "
          f"{least['progbig'] / least['ddbig']:.2f} on {a.big} MB; "
          f"{a.big} MB / 10 MB = {least['progbig'] / least['prog10']:.2f}")
    if not have_time:
        print("peak resident size: not measured (needs GNU time, Debian package 'time')")
    # With the address layout randomized, identical runs differ by up to
    # ~300 KiB here (the kernel maps the pages around a fault in a shared
    # library in aligned windows, which fall differently each time), so the
    # fixed layout gives the comparison and the randomized range is shown too.
    for fixed, name in ((True, "fixed layout, median"), (False, "randomized layout, median")):
        if not rss[(1, fixed)]:
            continue
        r1, rb = statistics.median(rss[(1, fixed)]), statistics.median(rss[(a.big, fixed)])
        print(f"peak resident size ({name}): {r1:.0f} KiB on 1 MB, {rb:.0f} KiB on {a.big} MB"
              f"  (difference {rb - r1:+.0f} KiB; target within 64, under 4096)")
    if rss[(1, False)]:
        every = rss[(1, False)] + rss[(a.big, False)]
        print(f"  randomized layout, every run: {min(every)} to {max(every)} KiB")
    if a.work is None:
        shutil.rmtree(work)


main()
