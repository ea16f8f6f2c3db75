#!/usr/bin/env python3
"""Generated frequency sweeps for the default-fit bench, deterministic from a seed.

Two kinds, for each of the four variants, any number of points, frequencies evenly spaced on a
logarithmic axis, the samples' multiplicative noise (resources/samples/generate_samples.py):

- normal: the variant's sample coefficients, each times a factor in [1/2, 2], over the sample's
  band (times k/c spread within the measured band), with the sample's noise;
- wide: a band of 1 to 3 decades, true relaxation times (Maxwell) or retardation times (Kelvin)
  k/c reaching up to two decades beyond it (the outermost element at least one decade outside
  on one side), as in polymer melts whose spectrum extends beyond the measured band; noise 0.5%.

The magnitudes keep the truth inside the window's default limits by at least a factor 5: the
only limit that can bind a positive truth is the dampers' upper limit 1E6, so every k stays at
or below 2E5.

    generated_sweeps.py wide|normal VARIANT SEED POINTS [FILE]
writes the data file (standard output without FILE) and prints the truth to standard error.
"""

import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "resources", "samples"))

import generate_samples as samples  # noqa: E402

VARIANTS = list(samples.ORDER)
KINDS = ("normal", "wide")
WIDE_NOISE = 0.005
BAND_DECADES = (1.0, 3.0)      # width of the measured band
OUTSIDE_DECADES = 2.0          # how far beyond the band the outermost times may lie
DAMPER_CEILING = 2e5           # the default upper limit of k (1E6) over 5
NORMAL_SPREAD = 2.0            # normal sweeps: the sample's coefficients times [1/2, 2]


def elements(variant):
    return 4 if variant == "maxwell4" else 3


def _log_uniform(rng, lo, hi):
    return math.exp(rng.uniform(math.log(lo), math.log(hi)))


def wide_truth(variant, rng):
    """(f_min, f_max, truth) of one wide-band sweep."""
    decades = rng.uniform(*BAND_DECADES)
    f_max = 10 ** rng.uniform(1.0, 2.5)
    f_min = f_max / 10 ** decades
    tau_lo, tau_hi = 1 / (2 * math.pi * f_max), 1 / (2 * math.pi * f_min)
    # One side reaches one to two decades out, the other up to two.
    far, near = rng.uniform(1.0, OUTSIDE_DECADES), rng.uniform(0.0, OUTSIDE_DECADES)
    below, above = (far, near) if rng.random() < 0.5 else (near, far)
    first, last = math.log10(tau_lo) - below, math.log10(tau_hi) + above
    m = elements(variant)
    spacing = (last - first) / (m - 1)
    # The outermost times where drawn, the inner ones jittered by up to a fifth of a spacing.
    taus = [10 ** (first + i * spacing + (rng.uniform(-0.2, 0.2) * spacing
                                          if 0 < i < m - 1 else 0.0)) for i in range(m)]
    if variant == "kelvin3":
        # In series each spring is stiffer than the chain: levels over one and a half decades.
        springs = [10 ** rng.uniform(0.0, 1.5) for _ in range(m)]
    else:
        # A relaxation spectrum: element weights over one and a half decades.
        springs = [10 ** rng.uniform(-1.5, 0.0) for _ in range(m)]
    level = 10 ** rng.uniform(4.0, 6.0)
    # Stiffness level within the dampers' limit: the largest k between 2E4 and 2E5.
    largest_k = max(c * t for c, t in zip(springs, taus)) * level
    ceiling = DAMPER_CEILING / 10 ** rng.uniform(0.0, 1.0)
    if largest_k > ceiling:
        level *= ceiling / largest_k
    truth = {}
    for i, (c, t) in enumerate(zip(springs, taus), 1):
        truth["c%d" % i] = c * level
        truth["k%d" % i] = c * level * t
    if variant == "maxwell3spring":
        truth["c4"] = 10 ** rng.uniform(-2.0, -0.5) * sum(springs) * level
    return f_min, f_max, truth


def normal_truth(variant, rng):
    sample = next(s for s in samples.SAMPLES if s["variant"] == variant)
    truth = {n: v * _log_uniform(rng, 1 / NORMAL_SPREAD, NORMAL_SPREAD)
             for n, v in sample["generating"].items()}
    return sample["f_min"], sample["f_max"], truth, sample["noise"]


def sweep(kind, variant, seed, points):
    """(freqs, stiffness, damping, truth, f_min, f_max, noise) of one generated sweep."""
    if kind not in KINDS or variant not in VARIANTS:
        raise ValueError("unknown sweep %s %s" % (kind, variant))
    # A string seed is hashed the same way on every run and machine.
    rng = random.Random("%s-%s-%d" % (kind, variant, seed))
    if kind == "wide":
        f_min, f_max, truth = wide_truth(variant, rng)
        noise = WIDE_NOISE
    else:
        f_min, f_max, truth, noise = normal_truth(variant, rng)
    freqs = samples.frequencies(points, f_min, f_max)
    stiffness, damping = samples.measure(variant, truth, freqs, noise, rng.randrange(1, 2 ** 31))
    return freqs, stiffness, damping, truth, f_min, f_max, noise


def data_text(kind, variant, seed, points):
    """The data file's text (10 significant digits, as the samples)."""
    freqs, stiffness, damping = sweep(kind, variant, seed, points)[:3]
    return samples.data_file_text(freqs, stiffness, damping)


def outside_decades(truth, variant, f_min, f_max):
    """How far the truth's times k/c lie beyond the band: (below, above) in decades."""
    tau_lo, tau_hi = 1 / (2 * math.pi * f_max), 1 / (2 * math.pi * f_min)
    taus = [truth["k%d" % i] / truth["c%d" % i] for i in range(1, elements(variant) + 1)]
    return (max(0.0, math.log10(tau_lo / min(taus))), max(0.0, math.log10(max(taus) / tau_hi)))


def main():
    if len(sys.argv) not in (5, 6):
        sys.exit("usage: generated_sweeps.py wide|normal VARIANT SEED POINTS [FILE]")
    kind, variant, seed, points = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    freqs, stiffness, damping, truth, f_min, f_max, noise = sweep(kind, variant, seed, points)
    text = samples.data_file_text(freqs, stiffness, damping)
    if len(sys.argv) == 6:
        with open(sys.argv[5], "w", newline="\n") as out:
            out.write(text)
    else:
        sys.stdout.write(text)
    below, above = outside_decades(truth, variant, f_min, f_max)
    sys.stderr.write("%s %s seed %d: %d points, %.4g to %.4g Hz, noise %g, times %.2f decades "
                     "below and %.2f above the band\n" % (kind, variant, seed, points, f_min,
                                                         f_max, noise, below, above))
    for name in samples.ORDER[variant]:
        sys.stderr.write("  %s = %.6g\n" % (name, truth[name]))


if __name__ == "__main__":
    main()
