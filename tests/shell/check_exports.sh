#!/bin/sh
# Checks that the plug-in's dynamic symbol table defines exactly the three
# exported C functions.
module="$1"
expected="msgNet
tvrxEntryPoint
tvrxGetApiVersion"
actual=$(nm -D --defined-only "$module" | awk '{ print $NF }' | sort)
if [ "$actual" != "$expected" ]; then
  echo "defined dynamic symbols of $module:"
  echo "$actual"
  echo "expected:"
  echo "$expected"
  exit 1
fi
echo "exports of $module: $(echo $actual)"
