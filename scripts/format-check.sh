#!/usr/bin/env bash
# Checks that every C++ file of the repository is formatted as .clang-format
# says: clang-format --dry-run -Werror over the tracked .cpp and .h files.
# Exits 1 and names the files (and lines) that differ; changes nothing.
#   scripts/format-check.sh [FILE ...]   (default: every tracked C++ file)
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "format-check.sh: clang-format is not installed (scripts/setup.sh installs clang)" >&2; exit 2; }
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi
[ ${#files[@]} -gt 0 ] || { echo "format-check.sh: no C++ files" >&2; exit 2; }
if clang-format --dry-run -Werror "${files[@]}"; then
  echo "format-check.sh: ${#files[@]} files formatted"
else
  echo "format-check.sh: files above are not formatted (clang-format -i FILE formats one)" >&2
  exit 1
fi
