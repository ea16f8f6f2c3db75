#!/usr/bin/env bash
# Installs the build into a scratch prefix, checks the layout, and fits the maxwell3 sample
# from the installed programs alone: only the system PATH, no build tree in reach.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
for file in bin/tarvelin bin/tarvelin-batch libexec/tarvelin/gams libexec/tarvelin/matlab; do
  [ -x "$prefix/$file" ] || fail "$file is not installed as a program"
done
for file in Maxwell3.gms Maxwell4.gms Maxwell3Spring.gms Maxwell3Kelvin.gms kresliVysledky.m \
  compareVariants.m timeResponses.m \
  schema3.bmp schema4.bmp schema3Spring.bmp schema3Kelvin.bmp \
  maxwell3.txt maxwell4.txt maxwell3spring.txt kelvin3.txt samples.tsv \
  ../doc/tarvelin/README.md ../doc/tarvelin/docs/architecture.md ../applications/tarvelin.desktop ../icons/hicolor/scalable/apps/tarvelin.svg \
  ../man/man1/tarvelin.1 ../man/man1/tarvelin-batch.1 ../man/man1/tarvelin-gams.1; do
  [ -f "$prefix/share/tarvelin/$file" ] || fail "share/tarvelin/$file is missing"
done
grep -qx 'Exec=tarvelin --menu' "$prefix/share/applications/tarvelin.desktop" ||
  fail "the desktop entry does not start the program in its own working folder"

# A clean environment: the sanitizer settings of the test run, and nothing that points back
# into the build tree.
run() {
  env -i HOME="$scratch/home" PATH=/usr/bin:/bin LSAN_OPTIONS="${LSAN_OPTIONS:-}" \
    UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" ASAN_OPTIONS="${ASAN_OPTIONS:-}" "$@"
}
work=$scratch/fits
run "$prefix/bin/tarvelin" --stage "$work" >"$scratch/stage.log" ||
  fail "tarvelin --stage: $(cat "$scratch/stage.log")"
[ -f "$work/Maxwell3.gms" ] && [ -f "$work/schema3.bmp" ] && [ -f "$work/maxwell3.txt" ] ||
  fail "tarvelin --stage left out shipped files: $(ls "$work")"

cd "$work"
status=0
run "$prefix/bin/tarvelin-batch" --run --variant maxwell3 \
  --set c1in=5E6 --set c2in=5E5 --set c3in=1E5 --set k1in=5E3 --set k2in=1E4 --set k3in=2E4 \
  --set c1d=0 --set c2d=0 --set c3d=0 --set k1d=0 --set k2d=0 --set k3d=0 \
  maxwell3.txt >"$scratch/batch.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$scratch/batch.log" >&2; fail "tarvelin-batch --run exited $status"; }
grep -q 'built-in modelling engine' "$scratch/batch.log" ||
  fail "the installed engine did not run: $(cat "$scratch/batch.log")"
[ "$(wc -l <output2.dat)" -eq 6 ] || fail "output2.dat holds $(wc -l <output2.dat) lines, not 6"
# c1 generated the sample at 4E6: the fit lands within a few per cent of it.
awk 'NR == 1 { if ($1 < 3.8e6 || $1 > 4.2e6) exit 1 }' output2.dat ||
  fail "c1 = $(head -1 output2.dat) is far from 4E6"
echo "installed layout fits maxwell3: c1 = $(head -1 output2.dat)"
