#!/usr/bin/env bash
# Configures and builds one build tree: build.sh [normal|sanitize]
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-normal}
jobs=$(nproc 2>/dev/null || echo 2)
case "$kind" in
  normal)   dir=build;      flags=() ;;
  sanitize) dir=build-asan; flags=(-DHALVORN_SANITIZE=ON) ;;
  *) echo "build.sh: unknown kind '$kind' (normal or sanitize)" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j"$jobs"
