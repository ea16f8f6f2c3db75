"""Fits generated sweeps of every model variant with the built-in engine and with SciPy.

Each run draws fresh cases from a seed (taken from the clock unless --seed is given; it is
printed, so --seed repeats a run). A case is a variant, a size (points), true coefficients drawn
around the variant's sample coefficients (resources/samples), a start drawn around the truth,
and the sample's noise. For each case the sweep is written as a data file, the model file is
built from the shipped template with tarvelin-batch (start and limits as a user types them),
and then
  - the engine's whole run is timed: `gams MaxwellOut.gms` as a process (start, read the model
    file, solve, write the results); objective, status, iterations and the solve time alone
    ("RESOURCE USAGE") are read from MaxwellOut.lst;
  - SciPy's least_squares (method "trf", finite-difference Jacobian) is timed on the same
    formulation, data, bounds and start (scipy_fit.py), the fit alone.
Each time is the median of --repeat runs (--repeat-large at 3000 points and more). Prints one
row per case, then the summary against the targets, then one large case (--large points) timed
once for each.
"""

import argparse
import math
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "resources", "samples"))
sys.path.insert(0, HERE)

import generate_samples as samples  # noqa: E402
import scipy_fit  # noqa: E402
from timed_run import run_timed  # noqa: E402

TEMPLATES = {"maxwell3": "Maxwell3.gms", "maxwell4": "Maxwell4.gms",
             "maxwell3spring": "Maxwell3Spring.gms", "kelvin3": "Maxwell3Kelvin.gms"}
OBJECTIVE_SLACK = 1e-3   # engine objective may exceed SciPy's by this fraction, in every case
# Time targets, engine / SciPy's fit, by size: the solve alone and the whole run.
SOLVE_TARGET = {300: 0.5, 3000: 0.2}
RUN_TARGET = {300: 1.0, 3000: 0.5}
LARGE_TARGET_S = 0.5     # a 100,000-point fit, the whole run
TRUTH_SPREAD = 2.0       # true coefficients: the sample's times a factor in [1/2, 2] (log-uniform)
START_SPREAD = 5.0       # starts: the truth times a factor in [1/5, 5] (log-uniform)


def limits(name):
    return samples.LOWER, samples.UPPER[name[0]]


def bounds(variant):
    names = samples.ORDER[variant]
    return ({n: limits(n)[0] for n in names}, {n: limits(n)[1] for n in names})


def build_model_file(batch, folder, variant, start, lower, upper, data_file, starts=1):
    """MaxwellOut.gms from the template with the coefficient texts as a user types them.

    The templates fit from several starts; `starts` sets how many (the scalar at the top of
    the model file). One start by default: SciPy fits once from the same start."""
    args = [batch, "--variant", variant]
    for name in samples.ORDER[variant]:
        args += ["--set", "%sin=%s" % (name, samples.typed(start[name])),
                 "--set", "%sd=%s" % (name, lower[name]), "--set", "%su=%s" % (name, upper[name])]
    subprocess.run(args + [data_file], cwd=folder, check=True, stdout=subprocess.DEVNULL)
    path = os.path.join(folder, "MaxwellOut.gms")
    text = open(path, newline="").read()
    text, count = re.subn(r"^(Scalar starts [^/]*/ *)\d+( */;)", r"\g<1>%d\g<2>" % starts, text,
                          count=1, flags=re.MULTILINE)
    if count:
        open(path, "w", newline="").write(text)


def listing_summary(folder):
    """(model status, objective, iterations, solve seconds, solver) from MaxwellOut.lst."""
    path = os.path.join(folder, "MaxwellOut.lst")
    text = open(path, errors="replace").read() if os.path.exists(path) else ""

    def field(label, convert):
        m = re.search(r"^(?:\*\*\*\*)? *%s\s+(\S+)" % label, text, re.MULTILINE)
        try:
            return convert(m.group(1)) if m else None
        except ValueError:
            return None
    return (field("MODEL STATUS", int), field("OBJECTIVE VALUE", float),
            field("ITERATION COUNT", int), field("RESOURCE USAGE", float), field("SOLVER", str))


ENGINE_TIMEOUT_S = 300  # a run that takes longer counts as failed, so a hang ends the bench


def run_engine(gams, folder, repeat):
    times, solves = [], []
    for _ in range(repeat):
        run = run_timed([gams, "MaxwellOut.gms"], cwd=folder, timeout=ENGINE_TIMEOUT_S)
        if run.timed_out:
            return dict(seconds=run.seconds, objective=None, status=None,
                        code=-1, iterations=None, solve=None, solver=None)
        code = run.returncode
        times.append(run.seconds)
        status, objective, iterations, solve, solver = listing_summary(folder)
        if solve is not None:
            solves.append(solve)
    return dict(seconds=statistics.median(times), objective=objective, status=status,
                code=code, iterations=iterations, solver=solver,
                solve=statistics.median(solves) if solves else None)


def process_floor(gams, repeat=20):
    """The engine started and ended with nothing to do: what any run costs at least."""
    times = []
    for _ in range(repeat):
        times.append(run_timed([gams, "--version"]).seconds)
    return statistics.median(times)


def run_scipy(variant, start, lower, upper, f, s, d, repeat):
    names = samples.ORDER[variant]
    lo = {n: float(lower[n]) for n in names}
    up = {n: float(upper[n]) for n in names}
    times, objective, evaluations = [], None, None
    for _ in range(repeat):
        _, objective, seconds, evaluations = scipy_fit.fit(variant, names, f, s, d, start, lo,
                                                           up)
        times.append(seconds)
    return dict(seconds=statistics.median(times), objective=objective, nfev=evaluations)


def write_sweep(folder, freqs, s, d):
    """The data file; returns the values exactly as the file holds them (10 digits)."""
    data_file = os.path.join(folder, "data.txt")
    with open(data_file, "w") as out:
        out.write(samples.data_file_text(freqs, s, d))
    return data_file, [[float("%.10g" % v) for v in b] for b in (freqs, s, d)]


def draw_case(rng, sample):
    """True coefficients around the sample's and a start around them; a noise seed."""
    def factor(spread):
        return math.exp(rng.uniform(-math.log(spread), math.log(spread)))
    truth = {n: v * factor(TRUTH_SPREAD) for n, v in sample["generating"].items()}
    # The start as a user types it (7 significant digits), so both fitters start alike.
    start = {n: float(samples.typed(v * factor(START_SPREAD))) for n, v in truth.items()}
    return truth, start, rng.randrange(1, 2 ** 31)


def fit_case(gams, batch, folder, variant, start, freqs, s, d, repeat, lower=None, upper=None):
    """Both fitters on one sweep from one start within one set of bounds (default: the
    variant's, as a user types them); returns the row's numbers."""
    if lower is None or upper is None:
        lower, upper = bounds(variant)
    data_file, (f, s, d) = write_sweep(folder, freqs, s, d)
    build_model_file(batch, folder, variant, start, lower, upper, data_file)
    engine = run_engine(gams, folder, repeat)
    scipy = run_scipy(variant, start, lower, upper, f, s, d, repeat)
    e_z, s_z = engine["objective"], scipy["objective"]
    ok = e_z is not None and engine["code"] == 0 and e_z <= s_z * (1 + OBJECTIVE_SLACK)
    return dict(engine=engine, scipy=scipy, ok=ok,
                ratio=engine["seconds"] / scipy["seconds"],
                # The listing gives milliseconds: a solve shown as 0.000 has no ratio.
                solve_ratio=(engine["solve"] / scipy["seconds"]
                             if engine["solve"] else None),
                excess=(e_z / s_z - 1) if e_z is not None and s_z > 0 else None)


HEADER = "%-15s %5s %4s %9s %9s %9s %7s %7s %14s %14s %9s %3s %-7s %4s %5s"
ROW = "%-15s %5d %4s %9.4f %9s %9.4f %7.2f %7s %14.8g %14.8g %9s %3s %-7s %4s %5d"


def print_header(label):
    print(HEADER % ("variant", "N", label, "engine s", "solve s", "scipy s", "run/sp", "slv/sp",
                    "engine z", "scipy z", "z excess", "ms", "solver", "iter", "nfev"))


def print_row(variant, n, label, r):
    e, s = r["engine"], r["scipy"]
    solve = "-" if e["solve"] is None else "<0.0005" if e["solve"] == 0 else "%.4f" % e["solve"]
    print(ROW % (variant, n, label, e["seconds"], solve, s["seconds"], r["ratio"],
                 "-" if r["solve_ratio"] is None else "%.2f" % r["solve_ratio"],
                 e["objective"] if e["objective"] is not None else float("nan"), s["objective"],
                 "-" if r["excess"] is None else "%+.2e" % r["excess"] + ("" if r["ok"] else "!"),
                 e["status"] if e["status"] is not None else "-", (e["solver"] or "-")[:7],
                 e["iterations"] if e["iterations"] is not None else "-", s["nfev"]), flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", help="the build folder (holds bin/ and bin/standins/)")
    parser.add_argument("--sizes", default="30,300,3000")
    parser.add_argument("--seeds", type=int, default=9,
                        help="cases per variant and size (default 9: 108 cases)")
    parser.add_argument("--seed", type=int, help="repeat the run that printed this seed")
    parser.add_argument("--repeat", type=int, default=3, help="timed runs per case (median)")
    parser.add_argument("--repeat-large", type=int,
                        help="timed runs per case at 3000 points and more (default: --repeat; "
                             "fewer keep a slow engine's run short)")
    parser.add_argument("--variants", default=",".join(TEMPLATES))
    parser.add_argument("--large", type=int, default=100000,
                        help="points of the large case, timed once each (0: none)")
    opts = parser.parse_args()
    build = os.path.abspath(opts.build)  # the programs run in other folders
    gams = os.path.join(build, "bin", "standins", "gams")
    batch = os.path.join(build, "bin", "tarvelin-batch")
    for program in (gams, batch):
        if not os.access(program, os.X_OK):
            sys.exit("missing %s: build the 'benchmarks' target first" % program)
    sizes = [int(n) for n in opts.sizes.split(",")]
    wanted = opts.variants.split(",")
    for variant in wanted:
        if variant not in TEMPLATES:
            sys.exit("unknown variant %s (known: %s)" % (variant, ", ".join(TEMPLATES)))
    seed = opts.seed if opts.seed is not None else int(time.time() * 1000) % (2 ** 31)
    print("Seed %d (repeat this run with --seed %d)" % (seed, seed))
    print("Truths: the sample's coefficients times [1/%g, %g]; starts: the truth times "
          "[1/%g, %g] (log-uniform); bounds as a user types them (0 to 1E19 or 1E6)."
          % (TRUTH_SPREAD, TRUTH_SPREAD, START_SPREAD, START_SPREAD))
    rng = random.Random(seed)

    rows = []
    print_header("case")
    with tempfile.TemporaryDirectory(prefix="tarvelin-bench-") as work:
        for sample in samples.SAMPLES:
            variant = sample["variant"]
            if variant not in wanted:
                continue
            for n in sizes:
                repeat = opts.repeat_large if n >= 3000 and opts.repeat_large else opts.repeat
                for case in range(1, opts.seeds + 1):
                    truth, start, noise_seed = draw_case(rng, sample)
                    folder = os.path.join(work, "%s-%d-%d" % (variant, n, case))
                    os.makedirs(folder)
                    shutil.copy(os.path.join(ROOT, "resources", TEMPLATES[variant]), folder)
                    freqs = samples.frequencies(n, sample["f_min"], sample["f_max"])
                    s, d = samples.measure(variant, truth, freqs, sample["noise"], noise_seed)
                    r = fit_case(gams, batch, folder, variant, start, freqs, s, d, repeat)
                    r.update(variant=variant, n=n, case=case)
                    rows.append(r)
                    print_row(variant, n, str(case), r)
                    shutil.rmtree(folder)
        report(rows, sizes)
        print("Engine process start and end alone (gams --version): %.4f s" % process_floor(gams))
        if opts.large > 0:
            large_case(gams, batch, work, rng, opts.large)


def report(rows, sizes):
    print()
    worse = [r for r in rows if not r["ok"]]
    print("Objective: engine worse than SciPy's by more than %.1f%% (or no result) in %d of %d "
          "cases (target: none)" % (OBJECTIVE_SLACK * 100, len(worse), len(rows)))
    for r in worse:
        print("  %s N=%d case %d: engine %s, SciPy %.8g" % (
            r["variant"], r["n"], r["case"],
            "%.8g" % r["engine"]["objective"] if r["engine"]["objective"] is not None
            else "no result (exit %d%s)" % (r["engine"]["code"], ", timed out"
                                            if r["engine"]["code"] == -1 else ""),
            r["scipy"]["objective"]))
    print("Time, engine / SciPy's fit, median (worst) by size:")
    for n in sizes:
        at = [r for r in rows if r["n"] == n]
        if not at:
            continue
        ratios = [r["ratio"] for r in at]
        solves = [r["solve_ratio"] for r in at if r["solve_ratio"] is not None]
        line = "  N=%5d  whole run %.2f (%.2f)" % (n, statistics.median(ratios), max(ratios))
        if n in RUN_TARGET:
            line += " target %.2f %s" % (RUN_TARGET[n], verdict(statistics.median(ratios),
                                                                  RUN_TARGET[n]))
        if solves:
            line += "; solve alone %.2f (%.2f)" % (statistics.median(solves), max(solves))
            if len(solves) < len(at):
                line += " of %d cases, the others under the listing's 1 ms" % len(solves)
            if n in SOLVE_TARGET:
                line += " target %.2f %s" % (SOLVE_TARGET[n], verdict(statistics.median(solves),
                                                                        SOLVE_TARGET[n]))
        print(line)
    for variant in dict.fromkeys(r["variant"] for r in rows):
        parts = ["N=%d %.2f" % (n, statistics.median(
            [r["ratio"] for r in rows if r["variant"] == variant and r["n"] == n]))
            for n in sizes if any(r["variant"] == variant and r["n"] == n for r in rows)]
        print("  %-15s median whole-run ratio: %s" % (variant, ", ".join(parts)))


def verdict(value, target):
    return "met" if value <= target else "MISSED by %.1fx" % (value / target)


def large_case(gams, batch, work, rng, points):
    """One sweep of many points (3 Maxwell elements): the engine's whole run and solve, and
    SciPy's fit, each timed once."""
    sample = next(s for s in samples.SAMPLES if s["variant"] == "maxwell3")
    truth, start, noise_seed = draw_case(rng, sample)
    folder = os.path.join(work, "large")
    os.makedirs(folder)
    shutil.copy(os.path.join(ROOT, "resources", TEMPLATES["maxwell3"]), folder)
    freqs = samples.frequencies(points, sample["f_min"], sample["f_max"])
    s, d = samples.measure("maxwell3", truth, freqs, sample["noise"], noise_seed)
    print()
    print("Large case: maxwell3, %d points, each fitter once (target: whole run under %.1f s)"
          % (points, LARGE_TARGET_S))
    print_header("")
    r = fit_case(gams, batch, folder, "maxwell3", start, freqs, s, d, 1)
    print_row("maxwell3", points, "", r)
    print("  engine whole run %.2f s: target %s" % (
        r["engine"]["seconds"], verdict(r["engine"]["seconds"], LARGE_TARGET_S)))
    # The same model file without its solve statement: reading, data, put files, listing.
    text = open(os.path.join(folder, "MaxwellOut.gms"), errors="replace").read()
    with open(os.path.join(folder, "NoSolve.gms"), "w") as out:
        out.write(re.sub(r"^\s*solve\b[^;]*;", "* (no solve)", text, flags=re.MULTILINE | re.I))
    no_solve = run_timed([gams, "NoSolve.gms"], cwd=folder, timeout=ENGINE_TIMEOUT_S)
    print("  engine run of the same model file without its solve statement: %.2f s" %
          no_solve.seconds)


if __name__ == "__main__":
    main()
