#!/usr/bin/env python3
"""The fit as a user runs it, timed with this build's gams and another program side by side:
every real sweep of data/real with every variant, MaxwellOut.gms written from the window's
defaults, the whole `gams MaxwellOut.gms` run, the two programs taking turns on the same folder
(best of five each). It says whether a change to the engine made the default fit slower, and
that both programs left the same output2.dat.

usage: same_speed.py BUILD_DIR OTHER_GAMS
"""
import filecmp
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REAL = os.path.join(HERE, "..", "data", "real")
VARIANTS = ["maxwell3", "maxwell3spring", "maxwell4", "kelvin3"]
ROUNDS = 5


def run(gams, folder):
    start = time.perf_counter()
    done = subprocess.run([gams, "MaxwellOut.gms"], cwd=folder, capture_output=True)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"{gams} failed in {folder}: exit {done.returncode}")
    return seconds


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    tarvelin = os.path.join(build, "bin", "tarvelin")
    batch = os.path.join(build, "bin", "tarvelin-batch")
    gams = os.path.join(build, "bin", "standins", "gams")
    other = os.path.abspath(sys.argv[2])
    sweeps = sorted(f for f in os.listdir(REAL) if f.endswith(".txt"))
    ratios = []
    print(f"{'sweep':<24} {'variant':<15} {'this s':>7} {'other s':>8} {'ratio':>6}  output2.dat")
    with tempfile.TemporaryDirectory() as work:
        for sweep in sweeps:
            for variant in VARIANTS:
                folder = os.path.join(work, f"{sweep[:-4]}-{variant}")
                subprocess.run([tarvelin, "--stage", folder], check=True,
                               stdout=subprocess.DEVNULL)
                shutil.copy(os.path.join(REAL, sweep), folder)
                subprocess.run([batch, "--variant", variant, sweep], cwd=folder, check=True,
                               stdout=subprocess.DEVNULL)
                mine, theirs = [], []
                for _ in range(ROUNDS):
                    theirs.append(run(other, folder))
                    shutil.copy(os.path.join(folder, "output2.dat"),
                                os.path.join(folder, "other-output2.dat"))
                    mine.append(run(gams, folder))
                same = filecmp.cmp(os.path.join(folder, "output2.dat"),
                                   os.path.join(folder, "other-output2.dat"), shallow=False)
                ratio = min(mine) / min(theirs)
                ratios.append(ratio)
                print(f"{sweep[:-4]:<24} {variant:<15} {min(mine):>7.3f} {min(theirs):>8.3f} "
                      f"{ratio:>6.3f}  {'same' if same else 'DIFFERENT'}", flush=True)
    print(f"\nthis / other, whole run: median {statistics.median(ratios):.3f}, "
          f"worst {max(ratios):.3f}, best {min(ratios):.3f} ({len(ratios)} fits)")


if __name__ == "__main__":
    main()
