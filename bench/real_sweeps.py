"""Fits the real measured sweeps with every variant, the built-in engine beside SciPy.

Each sweep (a data file: frequency, storage part, loss part / angular frequency) is fitted with
each of the four variants from one start and the bounds a user types (0 below; above, 1E19 for
springs and 1E6 for dampers, or no limit where the start comes within a tenth of 1E6), the same
for both fitters: the engine's whole `gams` run and SciPy's least_squares (trf) fit, as in
fit_bench.py. The start is
derived from the sweep alone: the elements' relaxation times k/c spread evenly (on a log scale)
over the measured band, their springs sharing the largest measured stiffness.

The sweeps folder is the --data argument, else data/real in the repository.
"""

import argparse
import glob
import math
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)

import fit_bench  # noqa: E402
from fit_bench import samples  # noqa: E402
from scipy_fit import read_sweep  # noqa: E402


# Starts per sweep and variant: the one from the data, then with the relaxation times and the
# springs moved apart by these factors (times, springs).
SHIFTS = [(1.0, 1.0), (3.0, 1 / 3.0), (1 / 3.0, 3.0)]


def start_for(variant, f, s, d, shift=(1.0, 1.0)):
    """A start from the data: relaxation times spread over the band, springs alike."""
    names = samples.ORDER[variant]
    elements = 3 if variant != "maxwell4" else 4
    w_lo, w_hi = 2 * math.pi * min(f), 2 * math.pi * max(f)
    # Relaxation times from 1/w_hi to 1/w_lo, evenly on a log scale.
    taus = [shift[0] * math.exp(math.log(1 / w_hi) + (math.log(1 / w_lo) - math.log(1 / w_hi))
                                * (i + 0.5) / elements) for i in range(elements)]
    stiff = shift[1] * max(abs(v) for v in s)
    if variant == "kelvin3":
        c = [stiff * elements] * elements   # springs in series: each stiffer than the whole
    else:
        c = [stiff / elements] * elements
    start = {}
    for i in range(elements):
        start["c%d" % (i + 1)] = c[i]
        start["k%d" % (i + 1)] = c[i] * taus[i]
    if variant == "maxwell3spring":
        start["c4"] = min(abs(v) for v in s)
    # As a user types it (7 significant digits), so both fitters start alike.
    return {n: float(samples.typed(start[n])) for n in names}


def bounds_for(variant, start):
    """The bounds a user types: 0 below; 1E19 for springs, 1E6 for dampers unless the start
    needs more (then no upper limit)."""
    lower, upper = fit_bench.bounds(variant)
    for n in samples.ORDER[variant]:
        if float(upper[n]) <= 10 * start[n]:
            upper[n] = "1E19"
    return lower, upper


def sweeps_folder(given):
    if given:
        return given
    return os.path.join(ROOT, "data", "real")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", help="the build folder (holds bin/ and bin/standins/)")
    parser.add_argument("--data", help="folder of the sweeps (*.txt)")
    parser.add_argument("--repeat", type=int, default=3, help="timed runs per case (median)")
    parser.add_argument("--starts", type=int, default=len(SHIFTS),
                        help="starts per sweep and variant (1 to %d)" % len(SHIFTS))
    opts = parser.parse_args()
    build = os.path.abspath(opts.build)
    gams = os.path.join(build, "bin", "standins", "gams")
    batch = os.path.join(build, "bin", "tarvelin-batch")
    for program in (gams, batch):
        if not os.access(program, os.X_OK):
            sys.exit("missing %s: build the 'benchmarks' target first" % program)
    folder = sweeps_folder(opts.data)
    paths = sorted(p for p in glob.glob(os.path.join(folder, "*.txt")))
    if not paths:
        sys.exit("no sweeps (*.txt) in %s" % folder)
    print("Sweeps from %s" % folder)
    fit_bench.print_header("st")
    rows = []
    with tempfile.TemporaryDirectory(prefix="tarvelin-real-") as work:
        for path in paths:
            name = os.path.splitext(os.path.basename(path))[0]
            f, s, d = read_sweep(path)
            print("%s (%d points)" % (name, len(f)))
            for variant, template in fit_bench.TEMPLATES.items():
                for number, shift in enumerate(SHIFTS[:max(1, opts.starts)], 1):
                    start = start_for(variant, f, s, d, shift)
                    lower, upper = bounds_for(variant, start)
                    case = os.path.join(work, "%s-%s-%d" % (name, variant, number))
                    os.makedirs(case)
                    shutil.copy(os.path.join(ROOT, "resources", template), case)
                    r = fit_bench.fit_case(gams, batch, case, variant, start, f, s, d,
                                           opts.repeat, lower=lower, upper=upper)
                    r.update(variant=variant, n=len(f), case=number, sweep=name)
                    rows.append(r)
                    fit_bench.print_row(variant, len(f), str(number), r)
    worse = [r for r in rows if not r["ok"]]
    print()
    print("Objective: engine worse than SciPy's by more than %.1f%% (or no result) in %d of %d "
          "fits (target: none)" % (fit_bench.OBJECTIVE_SLACK * 100, len(worse), len(rows)))
    for r in worse:
        e = r["engine"]
        print("  %s %s start %d: engine %s, SciPy %.8g" % (
            r["sweep"], r["variant"], r["case"],
            "%.8g" % e["objective"] if e["objective"] is not None
            else "no result (exit %d)" % e["code"], r["scipy"]["objective"]))


if __name__ == "__main__":
    main()
