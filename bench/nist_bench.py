"""NIST StRD nonlinear regression: the built-in engine beside SciPy's trf and lm.

For every problem in bench/nist/data and both of NIST's starting points:
  - the engine: a model file (the data as parameters, free variables b1..bk at the start,
    ssr =e= sum(i, sqr(y(i) - f(x(i), b))), solve minimizing ssr, a put file of the levels with
    16 significant digits) is run as `gams nist.gms` in its own temporary folder; the time is the
    whole process. Levels come from the put file, objective, model status and (where the listing
    prints them) the standard errors from nist.lst;
  - SciPy least_squares, method "trf" and method "lm", from the same start with the default
    forward-difference Jacobian ('2-point', --jac 3-point for central differences) and SciPy's
    tolerances, its evaluation cap lifted (--max-nfev); the time is the fit alone.
Per method: whether the residual sum of squares is within a relative 1e-6 of the certified one,
the smallest log relative error (LRE) over the parameters, the time. Then a summary per method.

A problem whose model the engine refuses (Roszman1 needs arctan) is reported as not run, with
the reason; it is not counted as solved.
"""

import argparse
import math
import os
import re
import subprocess
import sys
import tempfile
import time

import numpy as np
from scipy.optimize import least_squares

from timed_run import run_timed

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "nist", "data")

# The 27 problems in NIST's order (lower, average, higher difficulty).
ORDER = ["Misra1a", "Chwirut2", "Chwirut1", "Lanczos3", "Gauss1", "Gauss2", "DanWood", "Misra1b",
         "Kirby2", "Hahn1", "Nelson", "MGH17", "Lanczos1", "Lanczos2", "Gauss3", "Misra1c",
         "Misra1d", "Roszman1", "ENSO", "MGH09", "Thurber", "BoxBOD", "Rat42", "MGH10",
         "Eckerle4", "Rat43", "Bennett5"]

SSR_TOLERANCE = 1e-6
LRE_CAP = 15.0
ENGINE_TIMEOUT_S = 120  # a run that takes longer counts as failed, so a hang ends the bench


# Each model twice: as a NumPy function of (b, x) with b[0] = b1, and as a GAMS expression in
# b1..bk and x(i) (Nelson: x1(i), x2(i)). Both say the same formula as NIST's file.
def _lanczos(b, x):
    return b[0] * np.exp(-b[1] * x) + b[2] * np.exp(-b[3] * x) + b[4] * np.exp(-b[5] * x)


def _gauss(b, x):
    return (b[0] * np.exp(-b[1] * x) + b[2] * np.exp(-(x - b[3]) ** 2 / b[4] ** 2)
            + b[5] * np.exp(-(x - b[6]) ** 2 / b[7] ** 2))


def _cubic_ratio(b, x):
    return (b[0] + b[1] * x + b[2] * x ** 2 + b[3] * x ** 3) / (
        1 + b[4] * x + b[5] * x ** 2 + b[6] * x ** 3)


def _enso(b, x):
    t = 2 * np.pi * x
    return (b[0] + b[1] * np.cos(t / 12) + b[2] * np.sin(t / 12) + b[4] * np.cos(t / b[3])
            + b[5] * np.sin(t / b[3]) + b[7] * np.cos(t / b[6]) + b[8] * np.sin(t / b[6]))


LANCZOS = "b1*exp(-b2*x(i)) + b3*exp(-b4*x(i)) + b5*exp(-b6*x(i))"
GAUSS = ("b1*exp(-b2*x(i)) + b3*exp(-sqr(x(i) - b4)/sqr(b5)) "
         "+ b6*exp(-sqr(x(i) - b7)/sqr(b8))")
CUBIC_RATIO = ("(b1 + b2*x(i) + b3*power(x(i),2) + b4*power(x(i),3)) / "
               "(1 + b5*x(i) + b6*power(x(i),2) + b7*power(x(i),3))")
MODELS = {
    "Misra1a": (lambda b, x: b[0] * (1 - np.exp(-b[1] * x)), "b1*(1 - exp(-b2*x(i)))"),
    "Chwirut1": (lambda b, x: np.exp(-b[0] * x) / (b[1] + b[2] * x),
                 "exp(-b1*x(i))/(b2 + b3*x(i))"),
    "Chwirut2": (lambda b, x: np.exp(-b[0] * x) / (b[1] + b[2] * x),
                 "exp(-b1*x(i))/(b2 + b3*x(i))"),
    "Lanczos1": (_lanczos, LANCZOS),
    "Lanczos2": (_lanczos, LANCZOS),
    "Lanczos3": (_lanczos, LANCZOS),
    "Gauss1": (_gauss, GAUSS),
    "Gauss2": (_gauss, GAUSS),
    "Gauss3": (_gauss, GAUSS),
    "DanWood": (lambda b, x: b[0] * x ** b[1], "b1*x(i)**b2"),
    "Misra1b": (lambda b, x: b[0] * (1 - (1 + b[1] * x / 2) ** -2),
                "b1*(1 - 1/sqr(1 + b2*x(i)/2))"),
    "Kirby2": (lambda b, x: (b[0] + b[1] * x + b[2] * x ** 2) / (1 + b[3] * x + b[4] * x ** 2),
               "(b1 + b2*x(i) + b3*sqr(x(i))) / (1 + b4*x(i) + b5*sqr(x(i)))"),
    "Hahn1": (_cubic_ratio, CUBIC_RATIO),
    "Thurber": (_cubic_ratio, CUBIC_RATIO),
    # The response is log(y): the residual is log(y) - f.
    "Nelson": (lambda b, x: b[0] - b[1] * x[0] * np.exp(-b[2] * x[1]),
               "b1 - b2*x1(i)*exp(-b3*x2(i))"),
    "MGH17": (lambda b, x: b[0] + b[1] * np.exp(-x * b[3]) + b[2] * np.exp(-x * b[4]),
              "b1 + b2*exp(-x(i)*b4) + b3*exp(-x(i)*b5)"),
    "Misra1c": (lambda b, x: b[0] * (1 - (1 + 2 * b[1] * x) ** -0.5),
                "b1*(1 - 1/sqrt(1 + 2*b2*x(i)))"),
    "Misra1d": (lambda b, x: b[0] * b[1] * x / (1 + b[1] * x), "b1*b2*x(i)/(1 + b2*x(i))"),
    "Roszman1": (lambda b, x: b[0] - b[1] * x - np.arctan(b[2] / (x - b[3])) / np.pi,
                 "b1 - b2*x(i) - arctan(b3/(x(i) - b4))/pi"),
    "ENSO": (_enso, "b1 + b2*cos(2*pi*x(i)/12) + b3*sin(2*pi*x(i)/12) "
                    "+ b5*cos(2*pi*x(i)/b4) + b6*sin(2*pi*x(i)/b4) "
                    "+ b8*cos(2*pi*x(i)/b7) + b9*sin(2*pi*x(i)/b7)"),
    "MGH09": (lambda b, x: b[0] * (x ** 2 + x * b[1]) / (x ** 2 + x * b[2] + b[3]),
              "b1*(sqr(x(i)) + x(i)*b2) / (sqr(x(i)) + x(i)*b3 + b4)"),
    "BoxBOD": (lambda b, x: b[0] * (1 - np.exp(-b[1] * x)), "b1*(1 - exp(-b2*x(i)))"),
    "Rat42": (lambda b, x: b[0] / (1 + np.exp(b[1] - b[2] * x)), "b1/(1 + exp(b2 - b3*x(i)))"),
    "MGH10": (lambda b, x: b[0] * np.exp(b[1] / (x + b[2])), "b1*exp(b2/(x(i) + b3))"),
    "Eckerle4": (lambda b, x: (b[0] / b[1]) * np.exp(-0.5 * ((x - b[2]) / b[1]) ** 2),
                 "(b1/b2)*exp(-0.5*sqr((x(i) - b3)/b2))"),
    "Rat43": (lambda b, x: b[0] / (1 + np.exp(b[1] - b[2] * x)) ** (1 / b[3]),
              "b1/(1 + exp(b2 - b3*x(i)))**(1/b4)"),
    "Bennett5": (lambda b, x: b[0] * (b[1] + x) ** (-1 / b[2]), "b1*(b2 + x(i))**(-1/b3)"),
}
LOG_RESPONSE = {"Nelson"}


class Problem:
    def __init__(self, name, path):
        self.name = name
        text = open(path, errors="replace").read()
        self.starts = ([], [])
        self.certified, self.certified_sd = [], []
        for m in re.finditer(r"^\s*b(\d+)\s*=\s*(\S+)\s+(\S+)\s+(\S+)\s+(\S+)\s*$", text,
                             re.MULTILINE):
            if int(m.group(1)) != len(self.certified) + 1:
                raise ValueError("%s: parameter b%s out of order" % (path, m.group(1)))
            self.starts[0].append(m.group(2))
            self.starts[1].append(m.group(3))
            self.certified.append(float(m.group(4)))
            self.certified_sd.append(float(m.group(5)))
        m = re.search(r"Residual Sum of Squares:\s*(\S+)", text)
        if not m or not self.certified:
            raise ValueError("%s: no certified values" % path)
        self.certified_ssr = float(m.group(1))
        # The data: the rows of numbers after the last line that starts with "Data:".
        lines = text.splitlines()
        header = max(n for n, line in enumerate(lines) if line.startswith("Data:"))
        rows = [line.split() for line in lines[header + 1:] if line.strip()]
        self.tokens = rows  # as written, so the engine reads exactly NIST's numbers
        values = np.array([[float(v) for v in row] for row in rows])
        self.y = values[:, 0]
        self.x = values[:, 1] if values.shape[1] == 2 else values[:, 1:].T
        expected = int(re.search(r"Number of Observations:\s*(\d+)", text).group(1))
        if len(self.y) != expected:
            raise ValueError("%s: %d data rows, the file says %d" % (path, len(self.y), expected))
        self.f, self.gams = MODELS[name]

    def response(self):
        return np.log(self.y) if self.name in LOG_RESPONSE else self.y

    def residuals(self, b):
        return self.response() - self.f(b, self.x)

    def solved(self, ssr):
        """Within a relative 1e-6 of the certified sum of squares. Where that is below the
        rounding level of the data (Lanczos1: 1.4E-25), that level, 1e-16 sum(y^2), counts."""
        if ssr is None or not math.isfinite(ssr):
            return False
        scale = max(self.certified_ssr, 1e-16 * float(np.sum(self.response() ** 2)))
        return abs(ssr - self.certified_ssr) <= SSR_TOLERANCE * scale


def lre(values, certified):
    """Smallest log relative error over the parameters, capped at 15, floored at 0."""
    if values is None or any(v is None for v in values):
        return None
    worst = LRE_CAP
    for v, c in zip(values, certified):
        if not math.isfinite(v):
            return 0.0
        error = abs(v - c) / abs(c) if c != 0 else abs(v)
        worst = min(worst, LRE_CAP if error == 0 else max(0.0, min(LRE_CAP, -math.log10(error))))
    return worst


def standard_deviations(problem):
    """s sqrt(diag((J'J)^-1)) at the certified values, J by central differences: NIST's
    standard deviations, to check a data file."""
    b = np.array(problem.certified)
    columns = []
    for j in range(len(b)):
        h = 1e-6 * max(abs(b[j]), 1e-12)
        up, down = b.copy(), b.copy()
        up[j] += h
        down[j] -= h
        columns.append((problem.residuals(down) - problem.residuals(up)) / (2 * h))
    jac = np.array(columns).T
    dof = len(problem.y) - len(b)
    s2 = problem.certified_ssr / dof
    return np.sqrt(s2 * np.diag(np.linalg.inv(jac.T @ jac)))


def model_file(problem, start):
    k = len(problem.certified)
    names = ["b%d" % (j + 1) for j in range(k)]
    n = len(problem.y)
    out = ["Set i 'observations' / i1*i%d /;" % n]
    if problem.name in LOG_RESPONSE:
        columns = ["y", "x1", "x2"]
    else:
        columns = ["y", "x"]
    for c, column in enumerate(columns):
        out.append("Parameter %s(i) /" % column)
        out += ["  i%d %s" % (r + 1, row[c]) for r, row in enumerate(problem.tokens)]
        out.append("/;")
    out.append("Variables %s, ssr;" % ", ".join(names))
    out += ["%s.l = %s;" % (name, value) for name, value in zip(names, start)]
    response = "log(y(i))" if problem.name in LOG_RESPONSE else "y(i)"
    out.append("Equation obj;")
    out.append("obj.. ssr =e= sum(i, sqr(%s - (%s)));" % (response, problem.gams))
    out.append("Model m / all /;")
    out.append("solve m using nlp minimizing ssr;")
    out.append("File levels / 'levels.txt' /;")
    out.append("levels.nr = 2;")
    # A parameter below the default numeric zero tolerance (1E-5) would be written as 0.
    out.append("levels.nz = 0;")
    out.append("put levels;")
    out += ["put %s.l:0:15 /;" % name for name in names]
    out.append("putclose levels;")
    return "\n".join(out) + "\n"


def listing_field(text, label, convert):
    m = re.search(r"^(?:\*\*\*\*)? *%s\s+(\S+)" % label, text, re.MULTILINE)
    try:
        return convert(m.group(1)) if m else None
    except ValueError:
        return None


def listing_standard_errors(text, k):
    """Per-variable standard errors, where the listing has a table with a "STANDARD ERROR"
    column and one row per variable (b1 ...). Entries that are not numbers (a variable at an
    active bound) come back as None. No such table: None."""
    lines = text.splitlines()
    for n, line in enumerate(lines):
        if "STANDARD ERROR" not in line.upper():
            continue
        heads = re.split(r"\s{2,}", line.strip())
        column = next((h for h, head in enumerate(heads) if "STANDARD ERROR" in head.upper()),
                      None)
        if not column:
            continue  # a label such as "RESIDUAL STANDARD ERROR  1.2E-01", not a table's head
        found = {}
        for row in lines[n + 1:]:
            m = re.match(r"^\s*(b\d+)\s+(.*)$", row)
            if not m:
                if found:
                    break  # the table ends at its first other line
                continue
            fields = re.split(r"\s{2,}|\s+(?=[-+]?\d)", m.group(2).strip())
            # Header "NAME  LEVEL  STANDARD ERROR ...": the name is the first heading.
            index = column - 1
            value = fields[index] if 0 <= index < len(fields) else None
            try:
                found[m.group(1)] = float(value) if value is not None else None
            except ValueError:
                found[m.group(1)] = None
        if all("b%d" % (j + 1) in found for j in range(k)):
            return [found["b%d" % (j + 1)] for j in range(k)]
    return None


def run_engine(gams, problem, start, keep):
    folder = tempfile.mkdtemp(prefix="tarvelin-nist-")
    try:
        with open(os.path.join(folder, "nist.gms"), "w") as out:
            out.write(model_file(problem, start))
        done = run_timed([gams, "nist.gms"], cwd=folder, timeout=ENGINE_TIMEOUT_S, capture=True)
        if done.timed_out:
            return dict(seconds=done.seconds, code=-1, levels=None, ssr=None,
                        status=None, se=None,
                        note="engine error: no end after %d s" % ENGINE_TIMEOUT_S)
        seconds = done.seconds
        listing_path = os.path.join(folder, "nist.lst")
        listing = open(listing_path, errors="replace").read() if os.path.exists(
            listing_path) else ""
        result = dict(seconds=seconds, code=done.returncode, levels=None, ssr=None,
                      status=listing_field(listing, "MODEL STATUS", int), se=None, note="",
                      solver=listing_field(listing, "SOLVER", str))
        if done.returncode != 0:
            message = (done.stdout + done.stderr + listing)
            if "arctan" in problem.gams and re.search(r"arctan", message, re.IGNORECASE):
                result["note"] = "not run: arctan unsupported"
            else:
                first = next((line.strip() for line in (done.stderr + done.stdout).splitlines()
                              if "error" in line.lower()), "exit code %d" % done.returncode)
                result["note"] = "engine error: %s" % first[:60]
            return result
        levels_path = os.path.join(folder, "levels.txt")
        if os.path.exists(levels_path):
            try:
                result["levels"] = [float(v) for v in open(levels_path).read().split()]
            except ValueError:
                result["levels"] = None
        result["ssr"] = listing_field(listing, "OBJECTIVE VALUE", float)
        result["se"] = listing_standard_errors(listing, len(problem.certified))
        return result
    finally:
        if keep:
            print("  (kept %s)" % folder, file=sys.stderr)
        else:
            subprocess.run(["rm", "-rf", folder])


def run_scipy(problem, start, method, opts):
    x0 = np.array([float(v) for v in start])
    x_scale = "jac" if opts.x_scale == "jac" else 1.0
    began = time.perf_counter()
    try:
        fit = least_squares(problem.residuals, x0, method=method, jac=opts.jac, x_scale=x_scale,
                            ftol=opts.tolerance, xtol=opts.tolerance, gtol=opts.tolerance,
                            max_nfev=opts.max_nfev or None)
    except (ValueError, FloatingPointError) as error:
        return dict(seconds=time.perf_counter() - began, levels=None, ssr=None,
                    note="error: %s" % error)
    seconds = time.perf_counter() - began
    ssr = float(np.sum(fit.fun ** 2))
    return dict(seconds=seconds, levels=[float(v) for v in fit.x], ssr=ssr, note="")


def cell(result, problem, with_se=False):
    if result.get("note") and result.get("levels") is None:
        return "%-*s" % (38 if with_se else 23, result["note"][:38 if with_se else 23])
    ok = "yes" if problem.solved(result["ssr"]) else "NO"
    value = lre(result["levels"], problem.certified)
    text = "%-3s %4s %8.1f" % (ok, "-" if value is None else "%.1f" % value,
                               result["seconds"] * 1000)
    if with_se:
        se = result.get("se")
        se_lre = lre(se, problem.certified_sd) if se else None
        text += " %4s" % ("-" if se_lre is None else "%.1f" % se_lre)
        text += " %2s" % (result["status"] if result.get("status") is not None else "-")
        text += " %-7s" % (result.get("solver") or "-")[:7]
    return text


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", help="the build folder (holds bin/standins/gams)")
    parser.add_argument("--problems", help="comma-separated names (default: all with data)")
    parser.add_argument("--tolerance", type=float, default=1e-8,
                        help="SciPy ftol, xtol and gtol (default 1e-8, SciPy's own)")
    parser.add_argument("--jac", choices=("2-point", "3-point"), default="2-point",
                        help="SciPy's finite-difference Jacobian (default 2-point)")
    parser.add_argument("--x-scale", choices=("1", "jac"), default="1",
                        help="SciPy's variable scaling (default 1: none)")
    # SciPy's own cap (100 n evaluations for trf) stops trf short on MGH17 and Bennett5 from
    # start 1: the table compares the methods, not SciPy's default budget.
    parser.add_argument("--max-nfev", type=int, default=100000,
                        help="SciPy's limit of residual evaluations (default 100000; 0: SciPy's "
                             "own, 100 n for trf)")
    parser.add_argument("--keep", action="store_true", help="keep the engine's folders")
    parser.add_argument("--check", action="store_true",
                        help="only check each file: the SSR at the certified values")
    opts = parser.parse_args()
    np.seterr(all="ignore")  # a diverging fit overflows; its result says so
    gams = os.path.join(os.path.abspath(opts.build), "bin", "standins", "gams")
    if not opts.check and not os.access(gams, os.X_OK):
        sys.exit("missing %s: build the 'gams' target first" % gams)
    wanted = opts.problems.split(",") if opts.problems else ORDER
    problems, missing = [], []
    for name in wanted:
        path = os.path.join(DATA, name + ".dat")
        if name not in MODELS:
            sys.exit("unknown problem %s" % name)
        if os.path.exists(path):
            problems.append(Problem(name, path))
        else:
            missing.append(name)

    if opts.check:
        bad = 0
        for p in problems:
            ssr = float(np.sum(p.residuals(np.array(p.certified)) ** 2))
            # Parameters rounded to 11 digits cannot give back a sum of squares below about
            # 1e-20 sum(y^2) (Lanczos1's is 1.4E-25).
            floor = 1e-20 * float(np.sum(p.response() ** 2))
            close = abs(ssr - p.certified_ssr) <= max(1e-6 * p.certified_ssr, floor)
            sd = standard_deviations(p)
            sd_lre = lre(list(sd), p.certified_sd)
            bad += not close or sd_lre < 3
            print("%-9s SSR at certified values %.10e, certified %.10e%s; standard deviations "
                  "from the Jacobian there agree to LRE %.1f%s" % (
                      p.name, ssr, p.certified_ssr, "" if close else " DIFFERS", sd_lre,
                      "" if sd_lre >= 3 else " DIFFER"))
        sys.exit(1 if bad else 0)

    print("SciPy least_squares: Jacobian '%s' (finite differences), x_scale %s, ftol = xtol = "
          "gtol = %g, max_nfev %s. Engine: whole `gams` run." % (
              opts.jac, opts.x_scale, opts.tolerance, opts.max_nfev or "SciPy's own"))
    print("Columns per method: SSR within %g of certified, min LRE of parameters, ms; engine "
          "also LRE of standard errors (if the listing has them), model status and solver."
          % SSR_TOLERANCE)
    print("%-9s %2s | %-38s | %-23s | %-23s" % ("problem", "st",
                                                "engine ok LRE ms   seLRE st solver",
                                                "trf ok LRE ms", "lm ok LRE ms"))
    tally = {m: dict(solved=0, run=0, worst=LRE_CAP, notrun=[]) for m in ("engine", "trf", "lm")}
    false_optimum = []  # the engine says optimal (model status 1 or 2) but misses the optimum
    se_lres = []  # the engine's standard errors against NIST's, where the listing has them
    for p in problems:
        for s, start in enumerate(p.starts):
            results = dict(engine=run_engine(gams, p, start, opts.keep),
                           trf=run_scipy(p, start, "trf", opts),
                           lm=run_scipy(p, start, "lm", opts))
            print("%-9s %2d | %s | %s | %s" % (
                p.name, s + 1, cell(results["engine"], p, True), cell(results["trf"], p),
                cell(results["lm"], p)), flush=True)
            for method, r in results.items():
                t = tally[method]
                if r.get("levels") is None and r.get("note", "").startswith("not run"):
                    t["notrun"].append("%s/%d" % (p.name, s + 1))
                    continue
                t["run"] += 1
                t["solved"] += p.solved(r["ssr"])
                if method == "engine" and r.get("status") in (1, 2) and not p.solved(r["ssr"]):
                    false_optimum.append("%s/%d" % (p.name, s + 1))
                if method == "engine":
                    se_lre = lre(r["se"], p.certified_sd) if r.get("se") else None
                    se_lres.append(("%s/%d" % (p.name, s + 1), se_lre))
                value = lre(r["levels"], p.certified)
                t["worst"] = min(t["worst"], 0.0 if value is None else value)
    total = 2 * len(problems)
    print()
    for method, t in tally.items():
        print("%-6s solved %d of %d (of 54 in the full set)%s; worst LRE %.1f%s" % (
            method, t["solved"], total,
            "" if t["run"] == total else ", %d run" % t["run"], t["worst"],
            "; not run: %s" % ", ".join(t["notrun"]) if t["notrun"] else ""))
    given = [(case, v) for case, v in se_lres if v is not None]
    worst = min(given, key=lambda pair: pair[1]) if given else None
    print("Engine standard errors: in the listing for %d of %d cases run; LRE >= 4 (4 digits, the "
          "target) in %d%s" % (len(given), len(se_lres), sum(v >= 4 for _, v in given),
                               "; worst %.1f (%s)" % (worst[1], worst[0]) if worst else ""))
    print("Engine model status optimal but the certified sum of squares not reached: %s" % (
        ", ".join(false_optimum) if false_optimum else "none"))
    if missing:
        print("No data file (not counted): %s" % ", ".join(missing))


if __name__ == "__main__":
    main()
