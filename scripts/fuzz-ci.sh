#!/usr/bin/env bash
# CI's short fuzzing pass: builds every fuzz target with clang and runs each
# for a bounded time (FUZZ_SECONDS, default 20), from its seeds. Fails when
# a target finds a crash, a hang, a leak or a sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
exec fuzz/run.sh "${FUZZ_SECONDS:-20}"
