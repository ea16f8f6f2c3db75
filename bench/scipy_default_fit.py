#!/usr/bin/env python3
"""The job of a default template run, done with SciPy: scipy_default_fit.py DATAFILE VARIANT
[NAME=TEXT ...]

The same objective and scaling as the templates (scipy_fit.py), the coefficient texts of the
window (model/Settings.cpp) unless NAME=TEXT changes one (c1in..k4in starts, c1d..k4d lower
and c1u..k4u upper limits, as tarvelin-batch --set takes them), and the templates' starts: the
typed start, then 11 starts spread over the measured band exactly as the template's loop
spreads them (relaxation or retardation times k/c log-spaced from 1/(2 pi fmax) to
1/(2 pi fmin), shifted by the golden section from start to start, spring levels scaled 1, 2,
1/2 in turn), each projected into the limits. SciPy's least_squares (trf) fits from each; the
best objective is kept and printed with its coefficients.
"""

import math
import os
import re
import sys

import numpy as np
from scipy.optimize import least_squares

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "resources", "samples"))

import generate_samples as samples  # noqa: E402
import scipy_fit  # noqa: E402

STARTS = 12
GOLDEN_STEP = 0.618034
ORDER = samples.ORDER


def window_texts():
    """The window's default texts by coefficient: {c1: (start, lower, upper), ...}, read from
    the settings table of model/Settings.cpp, so that the bench follows the window."""
    source = open(os.path.join(ROOT, "model", "Settings.cpp")).read()
    found = re.findall(r'\{"(\w\d)in", "\w\dd", "\w\du"\}, \{"([^"]*)", "([^"]*)", "([^"]*)"\}',
                       source)
    texts = {name: (start, lower, upper) for name, start, lower, upper in found}
    missing = [n for n in ORDER["maxwell4"] if n not in texts]
    if missing:
        raise RuntimeError("model/Settings.cpp: no default texts for " + " ".join(missing))
    return texts


def coefficient_texts(variant, edits=()):
    """(start, lower, upper) dicts of texts for the variant: the window's, changed by edits
    ("c1in=5E6", "k2u=1E19", ...)."""
    defaults = window_texts()
    names = ORDER[variant]
    start = {n: defaults[n][0] for n in names}
    lower = {n: defaults[n][1] for n in names}
    upper = {n: defaults[n][2] for n in names}
    targets = {"in": start, "d": lower, "u": upper}
    for edit in edits:
        m = re.fullmatch(r"([ck][1-4])(in|d|u)=(.+)", edit)
        if not m:
            raise ValueError("not NAME=TEXT (c1in=, c1d=, c1u=, ...): %s" % edit)
        if m.group(1) in names:
            targets[m.group(2)][m.group(1)] = m.group(3)
    return start, lower, upper


def template_starts(variant, f, stiffness, count=STARTS - 1):
    """The further starts of the variant's template, normalised (c / cs, k / ks), in order,
    before their projection into the limits: lists of values in the order of ORDER."""
    cs = max(abs(v) for v in stiffness)
    sn_min = min(v / cs for v in stiffness)
    tau_lo = 1 / (2 * math.pi * max(f))
    tau_hi = 1 / (2 * math.pi * min(f))
    m = 4 if variant == "maxwell4" else 3
    starts = []
    shift, scale = 0.0, 0.5
    for _ in range(count):
        shift += GOLDEN_STEP
        if shift >= 1:
            shift -= 1
        scale *= 2
        if scale > 2:
            scale = 0.5
        if variant == "maxwell3spring":
            # The parallel spring takes the stiffness at the lowest frequency, the elements
            # the rest.
            level = max(1 - sn_min, 0.01) / 3 * scale
        elif variant == "kelvin3":
            level = 3 * sn_min * scale   # in series: each spring stiffer than the chain
        else:
            level = scale / m            # in parallel: the springs share the top stiffness
        # k / ks = level * cs / ks * tau; kept as times here, scaled by the caller's ks.
        taus = [tau_lo * (tau_hi / tau_lo) ** min(1.0, max(0.0, (i + shift - 0.5) / (m - 1)))
                for i in range(m)]
        springs = [level] * m
        if variant == "maxwell3spring":
            springs.append(sn_min)
        starts.append((springs, [level * t for t in taus]))
    return starts


def default_fit(variant, f, stiffness, damping, edits=()):
    """Best of the templates' starts: (objective, coefficients by name, winning start 1..12,
    objectives of every start)."""
    names = ORDER[variant]
    start, lower, upper = coefficient_texts(variant, edits)
    wn, sn, dn, scale = scipy_fit.normalisation(names, f, stiffness, damping)
    lb, ub = scipy_fit.normalised_bounds(names, {n: float(lower[n]) for n in names},
                                         {n: float(upper[n]) for n in names}, scale)
    if np.any(lb > ub):
        raise ValueError("a lower limit is above its upper limit")
    cs = np.max(np.abs(np.asarray(stiffness, dtype=float)))
    ks = np.max(np.abs(np.asarray(damping, dtype=float)))
    points = [np.array([float(start[n]) for n in names]) / scale]
    for springs, dampers in template_starts(variant, f, stiffness):
        points.append(np.array(springs + [d * cs / ks for d in dampers]))
    residuals = scipy_fit.residual_function(variant, wn, sn, dn)
    best = (math.inf, None, 0)
    objectives = []
    for number, x0 in enumerate(points, 1):
        x0 = np.clip(x0, lb, ub)
        with np.errstate(all="ignore"):
            try:
                result = least_squares(residuals, x0, bounds=(lb, ub), method="trf")
                z = float(np.sum(result.fun ** 2))
            except ValueError:   # residuals not finite at the start
                z = math.nan
        objectives.append(z)
        if math.isfinite(z) and z < best[0]:
            best = (z, result.x * scale, number)
    coefficients = (None if best[1] is None
                    else {n: float(v) for n, v in zip(names, best[1])})
    return best[0], coefficients, best[2], objectives


def main():
    if len(sys.argv) < 3 or sys.argv[2] not in ORDER:
        sys.exit("usage: scipy_default_fit.py DATAFILE maxwell3|maxwell4|maxwell3spring|kelvin3 "
                 "[NAME=TEXT ...]")
    f, s, d = scipy_fit.read_sweep(sys.argv[1])
    objective, coefficients, winner, objectives = default_fit(sys.argv[2], f, s, d, sys.argv[3:])
    for number, z in enumerate(objectives, 1):
        print("Start %d of %d: objective %.8g" % (number, len(objectives), z))
    if coefficients is None:
        print("No start ended with a finite objective")
        sys.exit(1)
    print("Best: start %d with objective %.10g" % (winner, objective))
    for name, value in coefficients.items():
        print("%s = %.12e" % (name, value))


if __name__ == "__main__":
    main()
