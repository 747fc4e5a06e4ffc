#!/usr/bin/env bash
# Every executable's command line, with no display to be had: --help and --version answer
# before anything is made, any other word is refused with status 2, and Qt's own options
# still reach the application object.
# Usage: command_line_test.sh VERSION PROGRAM...
set -uo pipefail
version=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
# A program that made its application object here would abort for want of a display.
export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb
unset DISPLAY WAYLAND_DISPLAY
failed=0

# PROGRAM, expected status, the start of the expected output, arguments...
check() {
  local program=$1 status=$2 start=$3 name
  shift 3
  name=$(basename "$program")
  local out actual=0
  out=$(timeout 10 "$program" "$@" 2>&1) || actual=$?
  if [ "$actual" -ne "$status" ] || [[ $out != "$start"* ]]; then
    echo "$name $*: status $actual (expected $status), output:" >&2
    echo "$out" >&2
    failed=1
  fi
}

for program in "$@"; do
  name=$(basename "$program")
  check "$program" 0 "Использование: $name" --help
  check "$program" 0 "Использование: $name" -h
  check "$program" 0 "$name $version" --version
  check "$program" 2 "$name: неизвестный параметр: --bogus" --bogus
  check "$program" 2 "$name: неизвестный параметр: -x" -x --help
  check "$program" 2 "$name: лишний параметр: --version" --help --version
  if [ "$name" != zvonar-newdb ]; then
    check "$program" 0 "$name $version" -platform offscreen --version
    check "$program" 2 "$name: нет значения параметра: -platform" -platform
  else
    check "$program" 2 "$name: неизвестный параметр: -platform" -platform offscreen --version
  fi
  if [ -n "$(ls -A)" ]; then
    echo "$name: its command line made files: $(ls -A)" >&2
    failed=1
    rm -rf ./*
  fi
done

# The tool that draws the windows takes its folder after Qt's options.
for program in "$@"; do
  if [ "$(basename "$program")" = zvonar-render ]; then
    check "$program" 0 "" -platform offscreen pictures
    [ -s pictures/about.png ] || { echo "zvonar-render drew nothing" >&2; failed=1; }
  fi
done
[ "$failed" -eq 0 ] && echo "every command line answered as expected"
exit "$failed"
