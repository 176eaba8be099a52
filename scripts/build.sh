#!/usr/bin/env bash
# Configures and builds one build tree from CMakePresets.json:
#   build.sh [normal|sanitize|bench|fuzz] [cmake option ...]
# normal: build/, sanitize: build-asan/, bench: build-bench/, fuzz: build-fuzz/.
# The presets are the one description of the trees, for the scripts and an
# IDE alike; warnings are errors in all of them but bench (-DHALVORN_WERROR=OFF
# relaxes it). CMAKE_BUILD_PARALLEL_LEVEL sets the number of jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-normal}
shift || true
case "$kind" in
  normal|sanitize|bench|fuzz) ;;
  *) echo "build.sh: unknown kind '$kind' (normal, sanitize, bench or fuzz)" >&2; exit 2 ;;
esac
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}
cmake --preset "$kind" "$@" >/dev/null
cmake --build --preset "$kind" -j"$jobs"
