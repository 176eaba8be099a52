#!/usr/bin/env bash
# Times one import of a generated network through telvane:
#   bench/import_network.sh [-b BUILD_DIR] [-f qlx|txt] [-s SEED] PIPES [EXTRA TELVANE ARGS...]
# Writes the network with bench/gen_network.py into a scratch directory, imports
# it into a copy of examples/drawings/site.json as a new network (as
# examples/dialogs/import.dialog does) and prints the wall time of the telvane
# run. The build directory defaults to build-rel (a Release build). The
# command line and log of the run stay in the scratch directory, which is
# printed and kept when KEEP=1; qlimport.log is written in the repository root.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-rel
format=qlx
seed=20261218
while getopts "b:f:s:" opt; do
  case "$opt" in
    b) build=$OPTARG ;;
    f) format=$OPTARG ;;
    s) seed=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ $# -lt 1 ]; then
  echo "usage: bench/import_network.sh [-b BUILD_DIR] [-f qlx|txt] [-s SEED] PIPES [TELVANE ARGS...]" >&2
  exit 2
fi
pipes=$1
shift
[ -x "$build/telvane" ] || { echo "import_network.sh: no $build/telvane (build it first)" >&2; exit 2; }

scratch=$(mktemp -d)
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$scratch"' EXIT
python3 bench/gen_network.py --format "$format" --seed "$seed" "$pipes" "$scratch/network.$format"
cp examples/drawings/site.json "$scratch/site.json"
{
  echo "browse $scratch/network.$format"
  if [ "$format" = txt ]; then
    echo 'type 116 "Bench Network"'
    echo "type 122 BN"
  fi
  echo "select 105 Concrete"
  echo "select 111 Storm"
  echo "select 112 Manhole"
  echo "press ok"
} > "$scratch/import.dialog"

# From the repository root: the registry names the catalogs relative to it.
start=$(date +%s.%N)
status=0
"$build/telvane" --registry examples/registry/halvorn.reg --registry examples/registry/civil.reg \
    --drawing "$scratch/site.json" --dialog "$scratch/import.dialog" "$@" qlimport civil.summary \
    > "$scratch/telvane.out" 2>&1 || status=$?
end=$(date +%s.%N)
grep -E '^ *(Networks|Pipes|Structures|Bench Network)' "$scratch/telvane.out" || true
printf 'pipes=%s format=%s status=%s wall=%.2fs\n' "$pipes" "$format" "$status" "$(echo "$end - $start" | bc)"
[ "${KEEP:-0}" = 1 ] && echo "scratch: $scratch"
exit "$status"
