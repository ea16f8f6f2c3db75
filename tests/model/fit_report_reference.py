#!/usr/bin/python3
"""Reference numbers for the fit report, computed independently of Tarvelin with SciPy.

usage: fit_report_reference.py VARIANT DATAFILE [--fit] C1 C2 ...

The model is written with complex arithmetic (each element's complex stiffness), not with the
real formulas Tarvelin uses; the Jacobian comes from central differences. With --fit the
coefficients are first fitted with scipy.optimize.least_squares from the values given, with
the samples' lower limits of 0. Prints "name value" lines: the coefficients, then the report's numbers.
"""
import sys

import numpy as np
from scipy import linalg, optimize, stats

ELEMENTS = {"maxwell3": (3, 0), "maxwell4": (4, 0), "maxwell3spring": (3, 1), "kelvin3": (3, 0)}
NAMES = {
    "maxwell3": ["c1", "c2", "c3", "k1", "k2", "k3"],
    "maxwell4": ["c1", "c2", "c3", "c4", "k1", "k2", "k3", "k4"],
    "maxwell3spring": ["c1", "c2", "c3", "c4", "k1", "k2", "k3"],
    "kelvin3": ["c1", "c2", "c3", "k1", "k2", "k3"],
}


def complex_stiffness(variant, x, w):
    count, spring = ELEMENTS[variant]
    cs = x[:count]
    ks = x[count + spring:]
    if variant == "kelvin3":
        return 1.0 / sum(1.0 / (c + 1j * w * k) for c, k in zip(cs, ks))
    total = sum(1j * w * k * c / (c + 1j * w * k) for c, k in zip(cs, ks))
    if spring:
        total = total + x[count]
    return total


def read_data(path):
    blocks = [[]]
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line:
                blocks.append([])
            else:
                blocks[-1].append(float(line))
    f, s, d = (np.array(b) for b in blocks[:3])
    return f, s, d


def residuals(variant, x, f, s, d):
    w = 2 * np.pi * f
    k = complex_stiffness(variant, x, w)
    return np.concatenate([k.real / s - 1, (k.imag / w) / d - 1])


def jacobian(variant, x, f, s, d):
    cols = []
    for i in range(len(x)):
        h = 1e-6 * abs(x[i])
        up, down = x.copy(), x.copy()
        up[i] += h
        down[i] -= h
        cols.append((residuals(variant, up, f, s, d) - residuals(variant, down, f, s, d)) / (2 * h))
    return np.column_stack(cols)


def main():
    variant, path = sys.argv[1], sys.argv[2]
    args = sys.argv[3:]
    fit = args[:1] == ["--fit"]
    x = np.array([float(a) for a in (args[1:] if fit else args)])
    f, s, d = read_data(path)
    if fit:
        x = optimize.least_squares(lambda v: residuals(variant, v, f, s, d), x, x_scale=np.abs(x),
                                   bounds=(0, np.inf),
                                   xtol=1e-15, ftol=1e-15, gtol=1e-15, max_nfev=20000).x
    r = residuals(variant, x, f, s, d)
    J = jacobian(variant, x, f, s, d)
    n, p = J.shape
    m = len(f)
    z = float(r @ r)
    cov = linalg.inv(J.T @ J) * z / (n - p)
    se = np.sqrt(np.diag(cov))
    t = stats.t.ppf(0.975, n - p)
    k = complex_stiffness(variant, x, 2 * np.pi * f)
    model_s, model_d = k.real, k.imag / (2 * np.pi * f)
    out = []
    for i, name in enumerate(NAMES[variant]):
        out += [(name, x[i]), (name + "_se", se[i]), (name + "_low", x[i] - t * se[i]),
                (name + "_high", x[i] + t * se[i])]
    corr = cov / np.outer(se, se)
    out += [("corr_%d_%d" % (a, b), corr[a, b]) for a in range(p) for b in range(p)]
    out += [("objective", z), ("rms_s", np.sqrt(np.mean(r[:m] ** 2))),
            ("rms_d", np.sqrt(np.mean(r[m:] ** 2))),
            ("r2_s", 1 - np.sum((model_s - s) ** 2) / np.sum((s - s.mean()) ** 2)),
            ("r2_d", 1 - np.sum((model_d - d) ** 2) / np.sum((d - d.mean()) ** 2)),
            ("residual_standard_error", np.sqrt(z / (n - p))), ("t", t),
            ("aic", n * np.log(z / n) + 2 * p), ("bic", n * np.log(z / n) + p * np.log(n))]
    for name, value in out:
        print(name, repr(float(value)))


if __name__ == "__main__":
    main()
