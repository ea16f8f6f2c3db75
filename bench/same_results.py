"""Checks that two builds of the engine give the same results for the same input.

Runs a reference `gams` (a copy of the program before a change) and the build's `gams` on
  - generated sweeps of the four template variants (the shipped templates, filled in by
    tarvelin-batch as fit_bench.py does) at the sizes asked for, from a fixed seed, and
  - every model of the acceptance corpus (tests/engine/corpus),
each in a folder of its own, and compares what they leave behind: every file written (put
files such as output2.dat and fitted.dat byte for byte), the listing and the console log, with
the times in them (resource usage, elapsed) masked. Exit code 1 and the differing lines when
anything differs.

    python3 bench/same_results.py build/release /tmp/gams-before
"""

import argparse
import difflib
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)

import fit_bench  # noqa: E402
from fit_bench import samples  # noqa: E402

CORPUS = os.path.join(ROOT, "tests", "engine", "corpus")
# Times vary from run to run; everything else must not.
TIMES = [re.compile(r"(RESOURCE USAGE\s+)[0-9.]+"), re.compile(r"(elapsed )[0-9.]+"),
         re.compile(r"((?:secs|seconds)[^=\n]*=\s*)[0-9.]+")]


def masked(text):
    for pattern in TIMES:
        text = pattern.sub(lambda m: m.group(1) + "<time>", text)
    return text


def run(gams, folder, model):
    done = subprocess.run([gams, model], cwd=folder, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=600)
    with open(os.path.join(folder, "console.log"), "wb") as out:
        out.write(done.stdout)
    with open(os.path.join(folder, "exit-code"), "w") as out:
        out.write("%d\n" % done.returncode)


def compare(name, left, right):
    """The differences between two folders' files, as lines of text (none when equal)."""
    problems = []
    names = sorted(set(os.listdir(left)) | set(os.listdir(right)))
    for file in names:
        a, b = os.path.join(left, file), os.path.join(right, file)
        if not (os.path.isfile(a) and os.path.isfile(b)):
            problems.append("%s: %s written by one program only" % (name, file))
            continue
        data_a, data_b = open(a, "rb").read(), open(b, "rb").read()
        if file.endswith((".lst", ".log")):
            # The console names the files written by their full paths, in each run's folder.
            data_a = masked(data_a.decode("latin-1").replace(left, "<folder>")).encode("latin-1")
            data_b = masked(data_b.decode("latin-1").replace(right, "<folder>")).encode("latin-1")
        if data_a != data_b:
            diff = difflib.unified_diff(data_a.decode("latin-1").splitlines(),
                                        data_b.decode("latin-1").splitlines(),
                                        "reference/" + file, "build/" + file, lineterm="", n=0)
            problems.append("%s: %s differs\n%s" % (name, file, "\n".join(list(diff)[:12])))
    return problems


def both(reference, gams, work, name, prepare, model):
    """Runs each program in a copy of the folder that prepare() fills; returns the problems."""
    folders = []
    for side, program in (("reference", reference), ("build", gams)):
        folder = os.path.join(work, name, side)
        os.makedirs(folder)
        prepare(folder)
        run(program, folder, model)
        folders.append(folder)
    return compare(name, *folders)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", help="the build folder (holds bin/ and bin/standins/)")
    parser.add_argument("reference", help="the reference gams program")
    parser.add_argument("--sizes", default="30,3000")
    parser.add_argument("--seed", type=int, default=20261212)
    parser.add_argument("--starts", type=int, default=3,
                        help="starts of each template fit (several exercise the loops)")
    parser.add_argument("--no-corpus", action="store_true")
    opts = parser.parse_args()
    build = os.path.abspath(opts.build)
    gams = os.path.join(build, "bin", "standins", "gams")
    batch = os.path.join(build, "bin", "tarvelin-batch")
    reference = os.path.abspath(opts.reference)
    for program in (gams, batch, reference):
        if not os.access(program, os.X_OK):
            sys.exit("missing %s" % program)
    rng = random.Random(opts.seed)
    problems, cases = [], 0
    with tempfile.TemporaryDirectory(prefix="tarvelin-same-") as work:
        for sample in samples.SAMPLES:
            variant = sample["variant"]
            for n in (int(s) for s in opts.sizes.split(",")):
                truth, start, noise_seed = fit_bench.draw_case(rng, sample)
                freqs = samples.frequencies(n, sample["f_min"], sample["f_max"])
                s, d = samples.measure(variant, truth, freqs, sample["noise"], noise_seed)
                source = os.path.join(work, "source-%s-%d" % (variant, n))
                os.makedirs(source)
                shutil.copy(os.path.join(ROOT, "resources", fit_bench.TEMPLATES[variant]), source)
                data_file, _ = fit_bench.write_sweep(source, freqs, s, d)
                lower, upper = fit_bench.bounds(variant)
                fit_bench.build_model_file(batch, source, variant, start, lower, upper,
                                           data_file, starts=opts.starts)
                model = os.path.join(source, "MaxwellOut.gms")

                def prepare(folder, model=model):
                    shutil.copy(model, folder)
                problems += both(reference, gams, work, "%s-%d" % (variant, n), prepare,
                                 "MaxwellOut.gms")
                cases += 1
        if not opts.no_corpus:
            for file in sorted(os.listdir(CORPUS)):
                if not file.endswith(".gms"):
                    continue

                def prepare(folder):
                    for f in os.listdir(CORPUS):
                        shutil.copy(os.path.join(CORPUS, f), folder)
                problems += both(reference, gams, work, file, prepare, file)
                cases += 1
    for p in problems:
        print(p)
    print("%d models run by both programs: %s" % (
        cases, "results identical" if not problems else "%d differences" % len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
