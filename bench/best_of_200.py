"""The best-known optimum of a sweep and variant: the best of 200 random starts of SciPy's
least_squares, cached in bench/reference/best_of_200.tsv.

The objective and scaling are the templates' (scipy_fit.py). The coefficients are kept
positive within the window's default limits: bounds [max(lower, 0), upper] from the default
texts (model/Settings.cpp; 1E19 or more is no bound). The starts are spread widely: springs
log-uniform over three decades below the largest measured stiffness (Maxwell elements and the
parallel spring, which share it) or above the smallest (Kelvin elements in series, each
stiffer than the chain); times k/c log-uniform over the measured band (1/(2 pi fmax) to
1/(2 pi fmin)) widened by three decades each side; each start projected into the bounds. trf
fits from every start with the exact Jacobian and SciPy's default tolerances; the best is then
refined with tolerances of 1E-12, and the lower objective of the two is the reference, with
its coefficients.

The cache is keyed by the SHA-256 of the data file's bytes, the variant and the bounds, and
records the objective, the coefficients, the seed of the starts and the date.
"""

import csv
import datetime
import hashlib
import math
import os
import random

import numpy as np
from scipy.optimize import least_squares

import scipy_default_fit
import scipy_fit

HERE = os.path.dirname(os.path.abspath(__file__))
CACHE = os.path.join(HERE, "reference", "best_of_200.tsv")
STARTS = 200
WIDEN_DECADES = 3.0        # the times' range beyond the band, each side
SPRING_DECADES = 3.0       # the springs' range
FIELDS = ["sha256", "variant", "bounds", "case", "points", "objective", "coefficients",
          "starts", "seed", "date"]


def sha256_of(data):
    return hashlib.sha256(data).hexdigest()


def positive_bounds(variant):
    """(lower, upper) dicts of numbers: the window's default limits, the lower ones raised to
    0."""
    names = scipy_default_fit.ORDER[variant]
    _, lower, upper = scipy_default_fit.coefficient_texts(variant)
    return ({n: max(float(lower[n]), 0.0) for n in names}, {n: float(upper[n]) for n in names})


def bounds_key(variant):
    lower, upper = positive_bounds(variant)
    return " ".join("%s=[%g,%g]" % (n, lower[n], upper[n]) for n in lower)


def random_start(rng, variant, f, stiffness, cs, ks):
    """One start, normalised (c / cs, k / ks), in the variant's order of coefficients."""
    names = scipy_default_fit.ORDER[variant]
    tau_lo = 1 / (2 * math.pi * max(f)) / 10 ** WIDEN_DECADES
    tau_hi = 1 / (2 * math.pi * min(f)) * 10 ** WIDEN_DECADES
    if variant == "kelvin3":
        low = min(stiffness) / cs
        spring_range = (low, low * 10 ** SPRING_DECADES)
    else:
        spring_range = (10 ** -SPRING_DECADES, 1.0)

    def log_uniform(lo, hi):
        return math.exp(rng.uniform(math.log(lo), math.log(hi)))

    springs = {n: log_uniform(*spring_range) for n in names if n[0] == "c"}
    x = []
    for n in names:
        if n[0] == "c":
            x.append(springs[n])
        else:
            # k = c tau, scaled from units of cs to units of ks.
            x.append(springs["c" + n[1]] * log_uniform(tau_lo, tau_hi) * cs / ks)
    return np.array(x)


def _maxwell_derivatives(u, v, wn):
    """One element's stiffness and damping differentiated by its c and k (normalised):
    dS/dc, dS/dk, dD/dc, dD/dk."""
    wv2 = (wn * v) ** 2
    e = u * u + wv2
    e2 = e * e
    return (wv2 * (wv2 - u * u) / e2, 2 * u ** 3 * wn ** 2 * v / e2,
            2 * u * wn ** 2 * v ** 3 / e2, u * u * (u * u - wv2) / e2)


def jacobian_function(variant, wn, sn, dn):
    """The exact Jacobian of scipy_fit.residual_function's residuals: the reference's 200
    fits take it instead of finite differences, which changes their cost, not the problem."""
    m = 4 if variant == "maxwell4" else 3
    n = len(wn)

    def jacobian(x):
        columns = np.zeros((2 * n, len(x)))
        if variant == "kelvin3":
            u, v = x[:3], x[3:]
            a = np.zeros(n)
            b = np.zeros(n)
            parts = []
            for i in range(3):
                wv2 = (wn * v[i]) ** 2
                e = u[i] ** 2 + wv2
                e2 = e * e
                a += u[i] / e
                b += v[i] / e
                # d(a, b) / d(c, k) of element i
                parts.append(((wv2 - u[i] ** 2) / e2, -2 * u[i] * wn ** 2 * v[i] / e2,
                              -2 * u[i] * v[i] / e2, (u[i] ** 2 - wv2) / e2))
            w2b2 = (wn * b) ** 2
            mm = a * a + w2b2
            m2 = mm * mm
            s_a, s_b = (w2b2 - a * a) / m2, -2 * a * wn ** 2 * b / m2
            d_a, d_b = -2 * a * b / m2, (a * a - w2b2) / m2
            for i, (a_c, a_k, b_c, b_k) in enumerate(parts):
                columns[:n, i] = (s_a * a_c + s_b * b_c) / sn
                columns[n:, i] = (d_a * a_c + d_b * b_c) / dn
                columns[:n, 3 + i] = (s_a * a_k + s_b * b_k) / sn
                columns[n:, 3 + i] = (d_a * a_k + d_b * b_k) / dn
            return columns
        springs = 4 if variant == "maxwell3spring" else m
        for i in range(m):
            s_c, s_k, d_c, d_k = _maxwell_derivatives(x[i], x[springs + i], wn)
            columns[:n, i] = s_c / sn
            columns[n:, i] = d_c / dn
            columns[:n, springs + i] = s_k / sn
            columns[n:, springs + i] = d_k / dn
        if variant == "maxwell3spring":
            columns[:n, 3] = 1 / sn
        return columns
    return jacobian


def best_of_starts(variant, f, stiffness, damping, seed, starts=STARTS):
    """(objective, coefficients by name) of the best of `starts` random starts."""
    names = scipy_default_fit.ORDER[variant]
    lower, upper = positive_bounds(variant)
    wn, sn, dn, scale = scipy_fit.normalisation(names, f, stiffness, damping)
    lb, ub = scipy_fit.normalised_bounds(names, lower, upper, scale)
    residuals = scipy_fit.residual_function(variant, wn, sn, dn)
    jacobian = jacobian_function(variant, wn, sn, dn)
    cs = max(abs(v) for v in stiffness)
    ks = max(abs(v) for v in damping)
    rng = random.Random(seed)
    best_z, best_x = math.inf, None
    for _ in range(starts):
        x0 = np.clip(random_start(rng, variant, f, stiffness, cs, ks), lb, ub)
        with np.errstate(all="ignore"):
            try:
                result = least_squares(residuals, x0, jac=jacobian, bounds=(lb, ub),
                                       method="trf")
            except ValueError:   # not finite at the start
                continue
        z = float(np.sum(result.fun ** 2))
        if math.isfinite(z) and z < best_z:
            best_z, best_x = z, result.x
    if best_x is None:
        raise RuntimeError("no start of %s ended with a finite objective" % variant)
    with np.errstate(all="ignore"):
        refined = least_squares(residuals, best_x, jac=jacobian, bounds=(lb, ub), method="trf",
                                ftol=1e-12, xtol=1e-12, gtol=1e-12, max_nfev=10000)
    z = float(np.sum(refined.fun ** 2))
    if math.isfinite(z) and z < best_z:
        best_z, best_x = z, refined.x
    return best_z, {n: float(v) for n, v in zip(names, best_x * scale)}


def seed_for(digest, variant):
    """The starts' seed: from the data and the variant, the same on every machine."""
    return int(sha256_of((digest + variant).encode())[:8], 16)


def load(path=CACHE):
    """The cache as {(sha256, variant, bounds): row}."""
    if not os.path.exists(path):
        return {}
    with open(path, newline="") as table:
        rows = csv.DictReader(table, delimiter="\t")
        return {(r["sha256"], r["variant"], r["bounds"]): r for r in rows}


def save(cache, path=CACHE):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    ordered = sorted(cache.values(), key=lambda r: (r["case"], r["variant"]))
    with open(path, "w", newline="") as table:
        out = csv.DictWriter(table, FIELDS, delimiter="\t", lineterminator="\n")
        out.writeheader()
        out.writerows(ordered)


def compute(case, variant, data):
    """The cache row of one case (name, variant, the data file's bytes)."""
    f, s, d = scipy_fit.parse_sweep(data.decode(errors="replace"), case)
    digest = sha256_of(data)
    seed = seed_for(digest, variant)
    objective, coefficients = best_of_starts(variant, f, s, d, seed)
    return dict(sha256=digest, variant=variant, bounds=bounds_key(variant), case=case,
                points=str(len(f)), objective="%.12g" % objective,
                coefficients=" ".join("%s=%.12g" % kv for kv in coefficients.items()),
                starts=str(STARTS), seed=str(seed), date=datetime.date.today().isoformat())


def key(variant, data):
    return (sha256_of(data), variant, bounds_key(variant))
