#!/usr/bin/env bash
# clang-tidy with the checks of .clang-tidy over the repository's own sources (not the files
# the build generates), from the compilation database of a build folder.
# Usage: scripts/lint.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}
repo=$(cd "$(dirname "$0")/.." && pwd)
if [ ! -f "$build/compile_commands.json" ]; then
  echo "No $build/compile_commands.json: configure the build first." >&2
  exit 2
fi
exec run-clang-tidy -quiet -p "$build" -j "$(nproc)" "^${repo}/(?!build/).*\.cpp\$"
