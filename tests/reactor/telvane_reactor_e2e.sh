#!/bin/sh
# telvane with a drawing that holds a reactor object: one "Reaktor" per
# modification, the count through erase and undo, the object kept as a proxy
# without the module (file unchanged byte for byte), and read back with it.
# Arguments: telvane, the module, the fixture drawing.
set -u
TELVANE=$1
MODULE=$2
FIXTURE=$3
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
DRAWING=$WORK/drawing.json
cp "$FIXTURE" "$DRAWING"
failures=0

fail() {
    echo "FAIL: $1"
    failures=$((failures + 1))
}
# expect_count FILE PATTERN N
expect_count() {
    n=$(grep -c -- "$2" "$1")
    [ "$n" -eq "$3" ] || fail "$1: '$2' seen $n times, expected $3"
}
run() {
    out=$1
    shift
    "$TELVANE" "$@" >"$WORK/$out" 2>"$WORK/$out.err"
    status=$?
    [ "$status" -eq 0 ] || fail "telvane $* exited with $status: $(cat "$WORK/$out.err")"
}

# Modify (one box), erase (count 5 -> 4), undo (back to 5), saved at the end.
run first --drawing "$DRAWING" "db.modify 1 5 5" "db.erase 1" "db.list" "db.undo" "db.list"
expect_count "$WORK/first" 'Reaktor' 1
expect_count "$WORK/first" '^2 IVRASVK_NetReactor owner 1 .*\[90,4\]\]$' 1
expect_count "$WORK/first" '^2 IVRASVK_NetReactor owner 1 .*\[90,5\]\]$' 1
cp "$DRAWING" "$WORK/saved.json"

# Without the module: a proxy, and the file is saved exactly as it was.
run second --no-module --drawing "$DRAWING" "db.list" "db.modify 1 7 7" "db.undo"
expect_count "$WORK/second" '^2 IVRASVK_NetReactor (proxy) owner 1 .*\[90,5\]\]$' 1
expect_count "$WORK/second" 'Reaktor' 0
cmp -s "$DRAWING" "$WORK/saved.json" || fail "the drawing saved without the module differs"

# With the module: the object of the class with the count as saved.
run third --drawing "$DRAWING" "db.list" "db.erase 1" "db.list"
expect_count "$WORK/third" '^2 IVRASVK_NetReactor owner 1 .*\[90,5\]\]$' 1
expect_count "$WORK/third" '^2 IVRASVK_NetReactor owner 1 .*\[90,4\]\]$' 1
expect_count "$WORK/third" 'Reaktor' 0

# The module loaded after the drawing was opened: the proxy becomes an
# object of the class at the next database command.
cp "$WORK/saved.json" "$DRAWING"
run fourth --no-module --drawing "$DRAWING" "module.load $MODULE" "db.modify 1 1 1" "db.list"
expect_count "$WORK/fourth" 'Reaktor' 1
expect_count "$WORK/fourth" '^2 IVRASVK_NetReactor owner 1 ' 1

# A class of the drawing's objects deleted at unload: kept as a proxy.
run fifth --drawing "$DRAWING" "db.erase 1" "module.unload" "db.list" "db.unerase 1"
expect_count "$WORK/fifth" '^2 IVRASVK_NetReactor (proxy) owner 1 .*\[90,4\]\]$' 1
grep -q '"class": "IVRASVK_NetReactor"' "$DRAWING" || fail "the reactor object was not saved after the unload"

[ "$failures" -eq 0 ] || exit 1
echo "all checks passed"
