#!/usr/bin/env bash
# scripts/start on a copy of the sources with a syntax error planted: it stops with the
# compiler's message about the broken line, without the compile command, and starts nothing.
# The copy's setup and port check are stand-ins: the packages are there, the port is not.
# usage: start_build_error_test.sh SOURCE-TOP
set -euo pipefail
top=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tar -C "$top" --exclude=./.git --exclude='./build*' -cf - . | tar -C "$work" -xf -
printf '#!/bin/sh\nexit 0\n' >"$work/scripts/setup"
printf '#!/bin/sh\nexit 3\n' >"$work/scripts/check-port"
echo 'int planted = ;' >>"$work/app/zvonar_newdb.cpp"
line=$(wc -l <"$work/app/zvonar_newdb.cpp")

status=0
env -u ZVONAR_START_BUILD_DIR -u ZVONAR_DATA_DIR XDG_DATA_HOME="$work/data" CMAKE_BUILD_PARALLEL_LEVEL=4 \
  "$work/scripts/start" >"$work/out" 2>"$work/err" || status=$?

failures=0
fail() {
  echo "FAIL $1"
  failures=$((failures + 1))
}
[ "$status" = 1 ] || fail "exit status $status"
grep -qx 'start: the build failed:' "$work/err" || fail "no word of the failure"
grep -q "zvonar_newdb.cpp:$line:[0-9]*: error: " "$work/err" || fail "no compiler error at line $line"
grep -q -- '-std=c++20' "$work/err" && fail "the compile command is shown"
grep -q '^start: starting' "$work/out" && fail "a program was started"
[ -e "$work/data/zvonar/Baza.db" ] && fail "a database was made"
if [ "$failures" -ne 0 ]; then
  cat "$work/out" "$work/err"
  exit 1
fi
echo "start: a planted error shows as: $(grep -m1 ': error: ' "$work/err")"
