"""Runs the engine's `gams` on the public models of bench/gams_corpus/manifest.tsv.

Usage: python3 bench/gams_corpus.py DIR [--gams PATH] [--manifest PATH] [--timeout SECONDS]

The manifests: gams_corpus/manifest.tsv (GAMS-dev/gamsworld) and gams_corpus/modellib.tsv
(GAMS Model Library models carried by other public repositories; its `repository` column names
each one's repository).

DIR holds the model files, one `<name>.gms` per manifest row (bench/gams_corpus/README.md says
where each comes from; they are not in this repository). Each model found runs as written in a
folder of its own; the objective and model status of its last solve are read from the listing
and compared with the manifest's reference:

  reference   the last solve ends Optimal or Locally Optimal (model status 1 or 2) with an
              objective within 1e-3 of the reference (relative; absolute for a reference of 0)
  local       the solve ends Locally Optimal at another local optimum the manifest lists for
              that model (its last column): a nonconvex model, no wrong answer
  WRONG       the solve claims an optimum, but at another objective: a silent wrong answer
  no optimum  the solve ended with another model status (infeasible, iteration limit, ...)
  refused     compilation error (exit code 2); the table shows the first message
  failed      execution error or any other exit code; the table shows the first message

Prints one row per model and the counts; exits 1 if any model gave a wrong answer.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
TOLERANCE = 1e-3


def read_manifest(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            fields = line.rstrip("\n").split("\t")
            name, source, commit, licence, reference, ref_source = fields[:6]
            local = fields[10].split() if len(fields) > 10 else []
            rows.append({"name": name, "path": source, "commit": commit,
                         "reference": float(reference), "source": ref_source,
                         "local_optima": [float(v) for v in local]})
    return rows


def last_match(pattern, text):
    found = re.findall(pattern, text, re.MULTILINE)
    return found[-1] if found else None


def first_error(output, name):
    for line in output.splitlines():
        if line.startswith(name + ".gms:") or "*** " in line:
            return line.strip()
    return output.strip().splitlines()[-1] if output.strip() else "(no output)"


def run_model(gams, model_file, timeout):
    name = os.path.splitext(os.path.basename(model_file))[0]
    with tempfile.TemporaryDirectory(prefix="gams_corpus_") as work:
        shutil.copy(model_file, os.path.join(work, name + ".gms"))
        try:
            done = subprocess.run([gams, name + ".gms"], cwd=work, capture_output=True,
                                  text=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            return {"outcome": "failed", "detail": "no end within %d s" % timeout}
        output = done.stdout + done.stderr
        listing = ""
        lst = os.path.join(work, name + ".lst")
        if os.path.exists(lst):
            with open(lst, encoding="utf-8", errors="replace") as f:
                listing = f.read()
    if done.returncode == 2:
        return {"outcome": "refused", "detail": first_error(output, name)}
    if done.returncode != 0:
        return {"outcome": "failed",
                "detail": "exit %d: %s" % (done.returncode, first_error(output, name))}
    status = last_match(r"^\*\*\*\* MODEL STATUS\s+(\d+)", listing)
    objective = last_match(r"^\*\*\*\* OBJECTIVE VALUE\s+(\S+)", listing)
    if status is None or objective is None:
        return {"outcome": "failed", "detail": "no solve summary in the listing"}
    return {"outcome": "solved", "status": int(status), "objective": float(objective)}


def close(value, reference):
    scale = max(1.0, abs(reference)) if reference != 0 else 1.0
    return abs(value - reference) <= TOLERANCE * scale


def judge(result, reference, local_optima=()):
    if result["outcome"] != "solved":
        return result["outcome"]
    if result["status"] not in (1, 2):
        return "no optimum"
    if close(result["objective"], reference):
        return "reference"
    # A nonconvex model may end at another of its known local optima: not the reference, but
    # no wrong answer when the solve says "Locally Optimal".
    if result["status"] == 2 and any(close(result["objective"], v) for v in local_optima):
        return "local"
    return "WRONG"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dir", help="folder holding the <name>.gms files")
    parser.add_argument("--gams", default=os.path.join(ROOT, "build", "release", "bin",
                                                       "standins", "gams"))
    parser.add_argument("--manifest", default=os.path.join(HERE, "gams_corpus", "manifest.tsv"))
    parser.add_argument("--timeout", type=int, default=120)
    args = parser.parse_args()
    args.gams = os.path.abspath(args.gams)  # the models run in folders of their own
    if not os.access(args.gams, os.X_OK):
        sys.exit("no engine at %s: build the 'gams' target first, or name it with --gams" %
                 args.gams)

    rows = read_manifest(args.manifest)
    counts = {}
    print("%-16s %-11s %-16s %-16s %s" % ("model", "outcome", "objective", "reference",
                                           "status / message"))
    for row in rows:
        model_file = os.path.join(args.dir, row["name"] + ".gms")
        if not os.path.exists(model_file):
            outcome, shown, detail = "missing", "", "not in " + args.dir
        else:
            result = run_model(args.gams, model_file, args.timeout)
            outcome = judge(result, row["reference"], row["local_optima"])
            if result["outcome"] == "solved":
                shown = "%.9g" % result["objective"]
                detail = "model status %d" % result["status"]
            else:
                shown, detail = "", result["detail"]
        counts[outcome] = counts.get(outcome, 0) + 1
        print("%-16s %-11s %-16s %-16s %s" % (row["name"], outcome, shown,
                                               "%.9g" % row["reference"], detail))
    found = sum(n for o, n in counts.items() if o != "missing")
    print()
    print("%d of %d models found ran to their reference objective" %
          (counts.get("reference", 0), found))
    for outcome in ("WRONG", "local", "no optimum", "refused", "failed", "missing"):
        if counts.get(outcome):
            print("  %s: %d" % (outcome, counts[outcome]))
    return 1 if counts.get("WRONG") else 0


if __name__ == "__main__":
    sys.exit(main())
