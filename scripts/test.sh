#!/usr/bin/env bash
# Sets up, builds and runs every test: once in the normal build and once in
# the AddressSanitizer/UndefinedBehaviorSanitizer build, warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}

scripts/build.sh normal -DHALVORN_WERROR=ON
(cd build && ctest --output-on-failure -j"$jobs")
# The XML reader's tests under a memory checker in the build's own scan
# forms (SSE2, and AVX2 where the processor has it): a read past the end of
# a buffer that stays inside its page shows here and nowhere else.
valgrind -q --error-exitcode=1 build/tests/xml/xml_tests

scripts/build.sh sanitize -DHALVORN_WERROR=ON
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
(cd build-asan && ctest --output-on-failure -j"$jobs")
echo "test.sh: all tests passed in the normal and the sanitizer build"
