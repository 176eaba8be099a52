#!/usr/bin/env bash
# Configures and builds one build tree: build.sh [normal|sanitize] [cmake option ...]
# Warnings are errors only when asked for (-DHALVORN_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-normal}
shift || true
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}
case "$kind" in
  normal)   dir=build;      flags=() ;;
  sanitize) dir=build-asan; flags=(-DHALVORN_SANITIZE=ON) ;;
  *) echo "build.sh: unknown kind '$kind' (normal or sanitize)" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" -DHALVORN_WERROR=OFF "${flags[@]}" "$@" >/dev/null
cmake --build "$dir" -j"$jobs"
