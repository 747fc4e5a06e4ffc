#!/usr/bin/env bash
# The window tests whose outcome the window system decides (the frame it puts round a window,
# when it activates one), run once more under Xvfb: first with no window manager (no frames),
# then with openbox.
# Usage: window_manager_test.sh UI-TESTS. Exit 77 (skipped) without Xvfb or openbox.
set -euo pipefail
tests=$1
for tool in Xvfb openbox; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display number of its own: other test runs may hold theirs.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for() {  # FILE WHAT: until FILE has something in it
  for _ in $(seq 100); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  echo "gave up waiting for $2"
  cat "$work"/*.log
  exit 1
}
wait_for "$work/display" Xvfb
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY
export HOME=$work XDG_CONFIG_HOME=$work XDG_CACHE_HOME=$work XDG_RUNTIME_DIR=$work
export QT_QPA_PLATFORM=xcb
filter='--gtest_filter=WindowSystemTest.*'

echo "== no window manager"
"$tests" "$filter"

openbox --sm-disable --startup "sh -c 'echo managing >$work/managing'" 2>"$work/openbox.log" &
pids+=($!)
wait_for "$work/managing" openbox

echo "== openbox"
"$tests" "$filter"
