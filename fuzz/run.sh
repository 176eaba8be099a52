#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/ and runs each for a
# bounded time: fuzz/run.sh [seconds per target, default 60] [target ...]
# Each target's corpus grows in fuzz/corpus-<target>/ (not committed), seeded
# from fuzz/seeds/<target>/; crashes are written to build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(xml_load read_qlx read_text)

dir=build-fuzz
flags=(-DHALVORN_FUZZ=ON -DHALVORN_SANITIZE=ON -DHALVORN_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo)
CC=clang CXX=clang++ cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc 2>/dev/null || echo 2)" --target "${targets[@]/#/fuzz_}"

mkdir -p "$dir/findings"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
for t in "${targets[@]}"; do
  corpus="fuzz/corpus-$t"
  mkdir -p "$corpus"
  echo "== fuzz_$t for ${seconds}s"
  if ! "$dir/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=4096 \
       -print_final_stats=1 -artifact_prefix="$dir/findings/$t-" "$corpus" "fuzz/seeds/$t" \
       2> >(tee "$dir/findings/$t.log" | grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY)' >&2); then
    echo "fuzz_$t: finding, see $dir/findings/" >&2
    status=1
  fi
done
exit $status
