#!/usr/bin/env python3
"""Generation of a model with many rows: the time a run takes to compile every equation
instance into its tape and hand the model to Ipopt (no iteration: iterlim 0), as the rows grow.
Time should grow linearly with the rows. With a second program (an earlier build's gams), both
run side by side on the same files.

usage: generation_bench.py BUILD_DIR [OTHER_GAMS]
"""
import os
import subprocess
import sys
import tempfile
import time

SIZES = [4000, 16000, 40000]

MODEL = """Set i / 1 * {n} /;
Parameter p(i);
p(i) = 1 + mod(ord(i), 7) / 10;
Variables x(i), z;
x.l(i) = 1;
Equations e(i), obj;
e(i)$(ord(i) > 1).. x(i) - 0.5 * x(i-1) * p(i) =e= 2 + 3 * p(i) - exp(0.001 * p(i));
obj.. z =e= sum(i, p(i) * sqr(x(i) - 1) + 2 * x(i) / p(i));
Model m / all /;
m.iterlim = 0;
solve m using nlp minimizing z;
"""


def timed(gams, folder):
    best = float("inf")
    for _ in range(3):
        start = time.perf_counter()
        done = subprocess.run([gams, "gen.gms", "lo=0"], cwd=folder, capture_output=True)
        best = min(best, time.perf_counter() - start)
        if done.returncode != 0:
            sys.exit(f"{gams} failed on {folder}/gen.gms: exit {done.returncode}")
    return best


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    gams = os.path.abspath(os.path.join(sys.argv[1], "bin", "standins", "gams"))
    other = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    header = f"{'rows':>7} {'seconds':>8} {'us/row':>7}"
    if other:
        header += f" {'other s':>8} {'this/other':>10}"
    print(header)
    with tempfile.TemporaryDirectory() as folder:
        for n in SIZES:
            with open(os.path.join(folder, "gen.gms"), "w") as f:
                f.write(MODEL.format(n=n))
            seconds = timed(gams, folder)
            line = f"{n:>7} {seconds:>8.3f} {1e6 * seconds / n:>7.1f}"
            if other:
                theirs = timed(other, folder)
                line += f" {theirs:>8.3f} {seconds / theirs:>10.3f}"
            print(line, flush=True)


if __name__ == "__main__":
    main()
