#!/usr/bin/env bash
# Sets up, builds, and runs qlimport in the stand-in host on the shipped
# examples: an import of examples/exchange/northfield.qlx into a copy of the
# example drawing, then a second run on the saved drawing, which shows the
# overview of an update (every item matched, nothing new).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh normal

mkdir -p out
cp examples/drawings/site.json out/site.json
host=(./build/telvane --registry examples/registry/halvorn.reg --registry examples/registry/civil.reg
      --drawing out/site.json)

echo "== First run: import into out/site.json =="
"${host[@]}" --dialog examples/dialogs/import.dialog qlimport civil.summary
echo
echo "== Second run: the same file again (update overview) =="
"${host[@]}" --dialog examples/dialogs/update.dialog qlimport "civil.list \"Northfield Estate\""
echo
echo "demo.sh: the drawing is out/site.json, the import log is qlimport.log, its report qlimport.json"
