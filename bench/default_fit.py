#!/usr/bin/env python3
"""The fit a user runs: the window's default texts, the template's own starts, the whole run.

Part 1, the optimum and the log. For every real sweep (data/real) with every variant, every
sample (resources/samples) with its own variant, and generated wide-band sweeps (relaxation or
retardation times up to two decades beyond the band; generated_sweeps.py), in a folder staged by
the build (`tarvelin --stage`): `tarvelin-batch --variant V DATAFILE` builds MaxwellOut.gms with
the window's defaults (no --set), and `gams MaxwellOut.gms` runs as a process. Per case: the
objective of the coefficients in output2.dat (computed here with the model), its ratio to the
best of 200 random SciPy starts with positive coefficients (best_of_200.py, cached in
bench/reference/best_of_200.tsv; target at most 1.001, lower is fine: the default limits allow
negative coefficients), the lines gams printed to the terminal (stdout and stderr; target at
most 40) and the whole run's seconds.

Part 2, the time. Generated sweeps, normal and wide-band, of every variant at 300, 3,000 and
30,000 points (the wide-band ones up to --wide-max points, 3,000 unless asked): the engine's
whole `gams` process against the whole process of scipy_default_fit.py (the same job in
SciPy: the typed start and the template's 11 further starts, keep the best), run in turn,
alternating, --repeat times at 300 points and --repeat-large times above (medians). Ratios per
case, then per size the median and the worst case against the targets: at most 1 at 300
points, at most 0.5 at 3,000 and 30,000.

--reference-only fills the cache of part 1's references and needs no build; --refresh
recomputes them. The targets are reported, never enforced: the exit status is 1 only when a
default fit of part 1 left no result.
"""

import argparse
import glob
import math
import multiprocessing
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)

import best_of_200  # noqa: E402
import generated_sweeps  # noqa: E402
import scipy_fit  # noqa: E402
from generated_sweeps import samples  # noqa: E402
from timed_run import run_timed  # noqa: E402

PYTHON = "/usr/bin/python3"   # Debian's python3-scipy
VARIANTS = generated_sweeps.VARIANTS
OBJECTIVE_TARGET = 1.001      # the default fit's objective over the best-known one
LINES_TARGET = 40
TIME_TARGET = {300: 1.0, 3000: 0.5, 30000: 0.5}
WIDE_SEEDS = (1, 2, 3)        # generated wide-band sweeps of part 1, per variant
WIDE_POINTS = 60
TIMING_SEED = 1
RUN_TIMEOUT_S = 900           # a run that takes longer counts as failed


class Case:
    """A sweep (the data file's name and bytes) and the variant that fits it."""

    def __init__(self, name, kind, variant, file_name, data):
        self.name, self.kind, self.variant = name, kind, variant
        self.file_name, self.data = file_name, data
        self.sweep = scipy_fit.parse_sweep(data.decode(), name)   # f, S, D


def objective_cases():
    cases = []
    for path in sorted(glob.glob(os.path.join(ROOT, "data", "real", "*.txt"))):
        stem = os.path.splitext(os.path.basename(path))[0]
        data = open(path, "rb").read()
        for variant in VARIANTS:
            cases.append(Case("real/%s" % stem, "real", variant, os.path.basename(path), data))
    for sample in samples.SAMPLES:
        path = os.path.join(ROOT, "resources", "samples", sample["file"])
        cases.append(Case("sample/%s" % os.path.splitext(sample["file"])[0], "sample",
                          sample["variant"], sample["file"], open(path, "rb").read()))
    for variant in VARIANTS:
        for seed in WIDE_SEEDS:
            text = generated_sweeps.data_text("wide", variant, seed, WIDE_POINTS)
            cases.append(Case("wide/%s-s%d-%d" % (variant, seed, WIDE_POINTS), "wide", variant,
                              "wide-%s-%d.txt" % (variant, seed), text.encode()))
    return cases


def timing_cases(sizes, variants, wide_max):
    cases = []
    for n in sizes:
        for kind in generated_sweeps.KINDS:
            if kind == "wide" and n > wide_max:
                continue
            for variant in variants:
                text = generated_sweeps.data_text(kind, variant, TIMING_SEED, n)
                cases.append(Case("%s/%s@%d" % (kind, variant, n), kind, variant,
                                  "%s-%s-%d.txt" % (kind, variant, n), text.encode()))
    return cases


def selected(cases, opts):
    wanted = opts.cases.split(",") if opts.cases else None
    return [c for c in cases if c.variant in opts.variants
            and (wanted is None or any(w in c.name for w in wanted))]


# --- the references -------------------------------------------------------------------------

def _compute(args):
    name, variant, data = args
    return best_of_200.compute(name, variant, data)


def references(cases, refresh, workers):
    """{(case name, variant): objective} of the cases, computing what the cache lacks."""
    cache = best_of_200.load()
    todo = [c for c in cases if refresh or best_of_200.key(c.variant, c.data) not in cache]
    if todo:
        print("Best of %d SciPy starts: computing %d reference(s), saved to %s as each ends"
              % (best_of_200.STARTS, len(todo), os.path.relpath(best_of_200.CACHE, ROOT)),
              flush=True)
        jobs = [(c.name, c.variant, c.data) for c in todo]
        with multiprocessing.Pool(max(1, workers)) as pool:
            for row in pool.imap_unordered(_compute, jobs):
                cache[(row["sha256"], row["variant"], row["bounds"])] = row
                best_of_200.save(cache)
                print("  %-34s %-15s best objective %s" % (row["case"], row["variant"],
                                                           row["objective"]), flush=True)
    return {(c.name, c.variant): float(cache[best_of_200.key(c.variant, c.data)]["objective"])
            for c in cases}


# --- the engine's run ------------------------------------------------------------------------

class Programs:
    def __init__(self, build):
        build = os.path.abspath(build)
        self.tarvelin = os.path.join(build, "bin", "tarvelin")
        self.batch = os.path.join(build, "bin", "tarvelin-batch")
        self.gams = os.path.join(build, "bin", "standins", "gams")
        for program in (self.tarvelin, self.batch, self.gams):
            if not os.access(program, os.X_OK):
                sys.exit("missing %s: build the programs first (make build-release)" % program)


def prepare(programs, work, case):
    """A staged folder holding the case's data file and MaxwellOut.gms built from it with
    the window's defaults; returns the folder."""
    folder = os.path.join(work, re.sub(r"[^\w.-]", "_", "%s-%s" % (case.name, case.variant)))
    subprocess.run([programs.tarvelin, "--stage", folder], check=True,
                   stdout=subprocess.DEVNULL)
    with open(os.path.join(folder, case.file_name), "wb") as out:
        out.write(case.data)
    subprocess.run([programs.batch, "--variant", case.variant, case.file_name], cwd=folder,
                   check=True, stdout=subprocess.DEVNULL)
    return folder


def fitted_objective(folder, case):
    """The objective of the coefficients in output2.dat, None where there are none."""
    names = samples.ORDER[case.variant]
    try:
        lines = open(os.path.join(folder, "output2.dat")).read().split()
        values = [float(v) for v in lines[:len(names)]]
    except (OSError, ValueError):
        return None
    if len(values) < len(names):
        return None
    wn, sn, dn, scale = scipy_fit.normalisation(names, *case.sweep)
    residuals = scipy_fit.residual_function(case.variant, wn, sn, dn)
    with np.errstate(all="ignore"):
        z = float(np.sum(residuals(np.array(values) / scale) ** 2))
    return z if math.isfinite(z) else None


def run_engine(programs, folder, case):
    for stale in ("output2.dat", "MaxwellOut.lst"):
        if os.path.exists(os.path.join(folder, stale)):
            os.remove(os.path.join(folder, stale))
    run = run_timed([programs.gams, "MaxwellOut.gms"], cwd=folder, timeout=RUN_TIMEOUT_S,
                    capture=True)
    won = re.search(r"Starts: (\d+) ran, start (\d+) won", run.stdout)
    return dict(seconds=run.seconds, code=run.returncode, timed_out=run.timed_out,
                lines=len(run.stdout.splitlines()) + len(run.stderr.splitlines()),
                objective=None if run.timed_out else fitted_objective(folder, case),
                winner="%s/%s" % (won.group(2), won.group(1)) if won else "-")


def run_scipy(folder, case):
    run = run_timed([PYTHON, os.path.join(HERE, "scipy_default_fit.py"), case.file_name,
                     case.variant], cwd=folder, timeout=RUN_TIMEOUT_S, capture=True)
    best = re.search(r"^Best: start (\d+) with objective (\S+)", run.stdout, re.MULTILINE)
    return dict(seconds=run.seconds, code=run.returncode, timed_out=run.timed_out,
                objective=float(best.group(2)) if best else None)


# --- part 1 -----------------------------------------------------------------------------------

def objective_part(programs, work, cases, refs):
    print("The optimum and the log: the window's defaults and the template's starts, against "
          "the best of %d SciPy starts" % best_of_200.STARTS)
    print("%-30s %-15s %5s %14s %14s %9s %7s %6s %8s %4s" % (
        "sweep", "variant", "N", "engine z", "best-known z", "ratio", "winner", "lines",
        "seconds", "exit"))
    rows = []
    for case in cases:
        folder = prepare(programs, work, case)
        e = run_engine(programs, folder, case)
        ref = refs[(case.name, case.variant)]
        ratio = e["objective"] / ref if e["objective"] is not None and ref > 0 else None
        rows.append(dict(case=case, engine=e, ratio=ratio, reference=ref))
        print("%-30s %-15s %5d %14s %14.8g %9s %7s %6d %8.2f %4s" % (
            case.name, case.variant, len(case.sweep[0]),
            "-" if e["objective"] is None else "%.8g" % e["objective"], ref,
            "-" if ratio is None else "%.5f" % ratio + ("" if ratio <= OBJECTIVE_TARGET
                                                         else "!"),
            e["winner"], e["lines"], e["seconds"],
            "time" if e["timed_out"] else e["code"]), flush=True)
        shutil.rmtree(folder)
    return rows


def objective_summary(rows):
    print()
    print("Targets of the default fit:")
    reached = [r for r in rows if r["ratio"] is not None and r["ratio"] <= OBJECTIVE_TARGET]
    print("  best-known optimum within %.1f%%: %d of %d cases %s" % (
        (OBJECTIVE_TARGET - 1) * 100, len(reached), len(rows),
        "(target: all) met" if len(reached) == len(rows) else "(target: all) MISSED"))
    for kind in ("real", "sample", "wide"):
        at = [r for r in rows if r["case"].kind == kind]
        if at:
            ok = sum(1 for r in at if r in reached)
            ratios = [r["ratio"] for r in at if r["ratio"] is not None]
            print("    %-7s %2d of %2d, worst ratio %s" % (
                kind, ok, len(at), "%.6f" % max(ratios) if ratios else "-"))
    short = [r for r in rows if r["engine"]["lines"] <= LINES_TARGET]
    real = [r for r in rows if r["case"].kind == "real"]
    real_short = [r for r in real if r in short]
    verdict = ("met" if len(real_short) == len(real) else "MISSED") if real else "not measured"
    print("  at most %d lines to the terminal: %d of %d cases; real sweeps %d of %d (target: "
          "every real sweep and variant) %s" % (LINES_TARGET, len(short), len(rows),
                                                len(real_short), len(real), verdict))
    lines = sorted(r["engine"]["lines"] for r in rows)
    if lines:
        print("    lines: median %d, most %d" % (statistics.median(lines), lines[-1]))
    failed = [r for r in rows if r["engine"]["objective"] is None]
    for r in failed:
        print("  %s %s: no result (%s)" % (r["case"].name, r["case"].variant,
                                            "timed out" if r["engine"]["timed_out"]
                                            else "exit %d" % r["engine"]["code"]))
    return not failed


# --- part 2 -----------------------------------------------------------------------------------

def timing_part(programs, work, cases, opts):
    print()
    print("The whole run: the engine (gams) against the SciPy script doing the same job "
          "(scipy_default_fit.py), in turn")
    print("%-28s %-15s %6s %4s %10s %10s %8s %14s %14s" % (
        "sweep", "variant", "N", "runs", "engine s", "scipy s", "ratio", "engine z",
        "scipy z"))
    rows = []
    for case in cases:
        n = int(case.name.rsplit("@", 1)[1])
        repeat = opts.repeat if n <= 300 else opts.repeat_large
        folder = prepare(programs, work, case)
        engine, scipy = [], []
        for _ in range(repeat):
            engine.append(run_engine(programs, folder, case))
            scipy.append(run_scipy(folder, case))
        e_s = statistics.median(r["seconds"] for r in engine)
        s_s = statistics.median(r["seconds"] for r in scipy)
        timed_out = any(r["timed_out"] for r in engine)
        ratio = e_s / s_s
        e_z, s_z = engine[-1]["objective"], scipy[-1]["objective"]
        rows.append(dict(case=case, n=n, ratio=ratio, timed_out=timed_out))
        print("%-28s %-15s %6d %4d %10.3f %10.3f %8s %14s %14s" % (
            case.name.split("@")[0], case.variant, n, repeat, e_s, s_s,
            ("> " if timed_out else "") + "%.3g" % ratio,
            "-" if e_z is None else "%.8g" % e_z, "-" if s_z is None else "%.8g" % s_z),
            flush=True)
        shutil.rmtree(folder)
    print()
    print("Whole run, engine / SciPy, by size: median and worst case")
    for n in sorted({r["n"] for r in rows}):
        at = [r for r in rows if r["n"] == n]
        ratios = [r["ratio"] for r in at]
        worst = max(at, key=lambda r: r["ratio"])
        target = TIME_TARGET.get(n)
        line = "  N=%6d  median %.3g, worst %.3g (%s %s)" % (
            n, statistics.median(ratios), worst["ratio"], worst["case"].kind,
            worst["case"].variant)
        if target is not None:
            line += "; target %g: median %s, worst %s" % (
                target, "met" if statistics.median(ratios) <= target else "MISSED",
                "met" if worst["ratio"] <= target else "MISSED")
        print(line)


def main():
    began = time.perf_counter()
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", help="the build folder (bin/tarvelin, "
                        "bin/tarvelin-batch, bin/standins/gams)")
    parser.add_argument("--cases", help="only the cases whose name holds one of these texts "
                        "(comma-separated: real, sample, wide, normal, binary-blend, "
                        "maxwell3@300, ...)")
    parser.add_argument("--variants", default=",".join(VARIANTS))
    parser.add_argument("--sizes", default="300,3000,30000", help="points of the timed sweeps")
    parser.add_argument("--wide-max", type=int, default=3000,
                        help="time the wide-band sweeps up to this many points (default 3000: "
                        "at 30000 they add about 40 minutes with the engine of main a48a3f8)")
    parser.add_argument("--repeat", type=int, default=3, help="timed runs at 300 points or fewer")
    parser.add_argument("--repeat-large", type=int, default=1, help="timed runs above 300")
    parser.add_argument("--no-timing", action="store_true", help="skip part 2")
    parser.add_argument("--no-objectives", action="store_true", help="skip part 1")
    parser.add_argument("--refresh", action="store_true",
                        help="recompute the references, not only those the cache lacks")
    parser.add_argument("--reference-only", action="store_true",
                        help="only fill the reference cache (no build needed)")
    parser.add_argument("--workers", type=int, default=1,
                        help="processes computing references (default 1)")
    opts = parser.parse_args()
    opts.variants = opts.variants.split(",")
    for variant in opts.variants:
        if variant not in VARIANTS:
            sys.exit("unknown variant %s (known: %s)" % (variant, ", ".join(VARIANTS)))
    cases = selected(objective_cases(), opts) if not opts.no_objectives else []
    if opts.reference_only:
        references(cases, opts.refresh, opts.workers)
        return
    if not opts.build:
        parser.error("the build folder is needed unless --reference-only")
    programs = Programs(opts.build)
    ok = True
    with tempfile.TemporaryDirectory(prefix="tarvelin-default-") as work:
        if cases:
            refs = references(cases, opts.refresh, opts.workers)
            ok = objective_summary(objective_part(programs, work, cases, refs))
        if not opts.no_timing:
            sizes = [int(n) for n in opts.sizes.split(",")]
            timed = selected(timing_cases(sizes, opts.variants, opts.wide_max), opts)
            if timed:
                timing_part(programs, work, timed, opts)
    print()
    print("default_fit.py took %.0f s" % (time.perf_counter() - began))
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
