#!/bin/sh
# telvane with --dialog: a malformed script stops the start with its line; a
# script with actions that no dialog used makes the run fail; no script and
# no terminal is a normal run.
# Usage: telvane_dialog_e2e.sh TELVANE DATA_DIR
set -u
telvane=$1
data=$2
fail=0
out=$(mktemp)
trap 'rm -f "$out"' EXIT

expect() {  # expect DESCRIPTION STATUS TEXT -- command...
    desc=$1 want=$2 text=$3
    shift 4
    "$@" >"$out" 2>&1 </dev/null
    got=$?
    bad=0
    if [ "$want" = nonzero ]; then [ "$got" -ne 0 ] || bad=1; else [ "$got" -eq 0 ] || bad=1; fi
    if [ "$bad" -ne 0 ]; then
        echo "FAIL: $desc: exit status $got"; cat "$out"; fail=1
    fi
    if ! grep -qF -- "$text" "$out"; then
        echo "FAIL: $desc: output lacks: $text"; cat "$out"; fail=1
    fi
}

expect "malformed script" nonzero "malformed.dlg, line 4: unknown action 'push'" -- \
    "$telvane" --no-module --dialog "$data/malformed.dlg" view.show
expect "unused actions" nonzero "unused.dlg, line 2: action 'show' was not used: no dialog was open" -- \
    "$telvane" --no-module --dialog "$data/unused.dlg" view.show
expect "missing script" nonzero "cannot open the dialog script $data/none.dlg" -- \
    "$telvane" --no-module --dialog "$data/none.dlg" view.show
expect "no script, no terminal" zero "Space: model (TILEMODE 1, CVPORT 2)" -- \
    "$telvane" --no-module view.show
exit $fail
