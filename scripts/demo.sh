#!/usr/bin/env bash
# Sets up, builds, and runs qlimport in the stand-in host on the shipped
# examples: an import of examples/exchange/northfield.qlx into a copy of the
# example drawing, then a second run on the saved drawing, which shows the
# overview of an update (every item matched, nothing new). Each run leaves a
# picture of the network beside the drawing (out/site-1.svg, out/site-2.svg),
# and a picture of the dialog with the overview is drawn first
# (out/dialog.svg); with rsvg-convert they are also rendered to PNG.
# Everything goes to out/ (and the ignored qlimport.log and qlimport.json),
# so the work tree stays as it was. scripts/demo.sh --update-docs also copies
# the pictures to docs/, where the README shows them: the dialog's picture
# holds the absolute path of this clone, so do that only to change them.
# The build is the "normal" preset that scripts/test.sh builds too, so the
# demo after the tests compiles nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
update_docs=false
case "${1:-}" in
  "") ;;
  --update-docs) update_docs=true ;;
  *) echo "usage: scripts/demo.sh [--update-docs]" >&2; exit 2 ;;
esac
scripts/setup.sh
scripts/build.sh normal

mkdir -p out
cp examples/drawings/site.json out/site.json
rm -f qlimport.json  # the import report of an earlier run must not colour these pictures
host=(./build/telvane --registry examples/registry/halvorn.reg --registry examples/registry/civil.reg
      --drawing out/site.json)
plan() {  # plan NUMBER: the picture of the network after run NUMBER
  echo "civil.plan out/site-$1.svg \"Northfield Estate\" --report qlimport.json"
}

echo "== The dialog after choosing the file (drawn to out/dialog.svg, then cancelled) =="
"${host[@]}" --dialog examples/dialogs/picture.dialog qlimport
echo
echo "== First run: import into out/site.json =="
"${host[@]}" --dialog examples/dialogs/import.dialog qlimport civil.summary "$(plan 1)"
echo
echo "== Second run: the same file again (update overview) =="
"${host[@]}" --dialog examples/dialogs/update.dialog qlimport "civil.list \"Northfield Estate\"" "$(plan 2)"
echo
if command -v rsvg-convert >/dev/null; then
  for picture in out/dialog out/site-1 out/site-2; do
    rsvg-convert -o "$picture.png" "$picture.svg"
  done
  echo "demo.sh: pictures out/dialog.png, out/site-1.png, out/site-2.png"
  if $update_docs; then
    cp out/site-2.png docs/demo-plan.png
    cp out/dialog.png docs/dialog.png
    echo "demo.sh: copied to docs/demo-plan.png and docs/dialog.png"
  fi
fi
echo "demo.sh: the drawing is out/site.json, the import log is qlimport.log, its report qlimport.json, the pictures are out/*.svg"
