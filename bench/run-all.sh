#!/usr/bin/env bash
# Runs every benchmark against a build folder: bench/run-all.sh BUILD_DIR [fit_bench options]
# NIST StRD table, the fit bench (generated sweeps, then one large case), the real sweeps, the
# default fit as a user runs it, the generation of many rows, the large inputs of the build and the results reader.
set -euo pipefail
build=${1:?usage: bench/run-all.sh BUILD_DIR [fit_bench.py options: --seed N --sizes --seeds ...]}
shift
here=$(cd "$(dirname "$0")" && pwd)
# SciPy is Debian's python3-scipy, so the system interpreter, not whatever python3 is first.
python=/usr/bin/python3
# A benchmark that fails does not hide the others; the exit status says that one failed.
status=0
echo "== NIST StRD nonlinear regression: built-in engine beside SciPy trf and lm"
"$python" "$here/nist_bench.py" "$build" || status=1
echo
echo "== Fits: built-in engine against SciPy least_squares, generated sweeps"
"$python" "$here/fit_bench.py" "$build" "$@" || status=1
echo
echo "== Real sweeps: built-in engine against SciPy least_squares"
"$python" "$here/real_sweeps.py" "$build" || status=1
echo
echo "== The default fit: the window's defaults and the templates' starts, best-known optimum, log and whole run"
# DEFAULT_FIT_OPTIONS, e.g. "--sizes 300,3000 --cases real": a shorter run of this part.
# shellcheck disable=SC2086
"$python" "$here/default_fit.py" "$build" ${DEFAULT_FIT_OPTIONS:-} || status=1
echo
echo "== Generation: a model of many rows compiled into tapes and handed to Ipopt"
# REFERENCE_GAMS=path/to/an/earlier/gams runs that program side by side on the same files.
# shellcheck disable=SC2086
"$python" "$here/generation_bench.py" "$build" ${REFERENCE_GAMS:-} || status=1
if [ -n "${REFERENCE_GAMS:-}" ]; then
  echo
  echo "== The default fit's whole run with this gams and REFERENCE_GAMS side by side"
  "$python" "$here/same_speed.py" "$build" "$REFERENCE_GAMS" || status=1
fi
if [ -x "$build/bin/large_inputs" ]; then
  echo
  echo "== Large inputs: the build and the results reader"
  "$build/bin/large_inputs" || status=1
fi
exit $status
