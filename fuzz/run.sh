#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/ and runs each for a
# bounded time: fuzz/run.sh [seconds per target, default 300] [target ...]
# Without targets every target runs. FUZZ_JOBS (default 1) targets run at
# the same time. Each target's corpus grows in fuzz/corpus-<target>/ (not
# committed), seeded from fuzz/seeds/<target>/; findings and each target's
# log are written to build-fuzz/findings/. The exit status is 0 when no
# target found anything.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
shift || true
targets=("$@")
# The targets are listed once, in targets.cmake ("fuzz_NAME:library").
mapfile -t all < <(sed -n 's/^ *"fuzz_\([a-z_]*\):.*/\1/p' fuzz/targets.cmake)
[ ${#all[@]} -gt 0 ] || { echo "fuzz/run.sh: no targets found in fuzz/targets.cmake" >&2; exit 2; }
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
jobs=${FUZZ_JOBS:-1}
cores=$(nproc 2>/dev/null || echo 2)
build_jobs=$(( cores < 8 ? cores : 8 ))

# The tree is the "fuzz" preset of CMakePresets.json (clang, sanitizers).
dir=build-fuzz
cmake --preset fuzz >/dev/null
if ! cmake --build "$dir" -j"$build_jobs" --target "${targets[@]/#/fuzz_}" >"$dir/build.log" 2>&1; then
  cat "$dir/build.log" >&2
  exit 1
fi

mkdir -p "$dir/findings"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Runs one target; its summary lines go to standard error, all of its
# output to its log.
run_one() {
  local t=$1 corpus="fuzz/corpus-$1" log="$dir/findings/$1.log"
  mkdir -p "$corpus"
  echo "== fuzz_$t for ${seconds}s" >&2
  if "$dir/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=4096 \
       -malloc_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$dir/findings/$t-" \
       "$corpus" "fuzz/seeds/$t" >"$log" 2>&1; then
    grep -E '^(Done [0-9]+ runs|stat::number_of_executed_units)' "$log" | sed "s/^/fuzz_$t: /" >&2
  else
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*deadly signal|.*-timeout|.*out-of-memory|Test unit written)' "$log" |
      sed "s/^/fuzz_$t: /" >&2
    echo "fuzz_$t: finding, see $log" >&2
    return 1
  fi
}

status=0
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  run_one "$t" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
