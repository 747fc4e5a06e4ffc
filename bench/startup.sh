#!/usr/bin/env bash
# Start-up to the first paint and peak memory of the program (simulated port) beside its
# twin (the same windows and fonts, no store, port or timer) and a minimal Qt 6 Widgets
# program with a window of the same size, run in turns in the same session, offscreen and
# under Xvfb. Prints medians and the program's ratios to both.
# Usage: bench/startup.sh [build folder, default build] [rounds, default 15]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
rounds=${2:-15}
program=$build/bench/bench_startup_zvonar
minimal=$build/bench/bench_startup_minimal
twin=$build/bench/bench_startup_twin

if [ "${ZVONAR_STARTUP_INNER:-}" = "" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  (cd "$work" && "$build/app/zvonar-newdb" >/dev/null)
  export ZVONAR_STARTUP_INNER=$work
  printf '%-10s %-14s %14s %14s\n' platform program first-paint-ms peak-rss-MiB
  QT_QPA_PLATFORM=offscreen bash "${BASH_SOURCE[0]}" "$build" "$rounds"
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    bash "${BASH_SOURCE[0]}" "$build" "$rounds"
  exit 0
fi

cd "$ZVONAR_STARTUP_INNER"
size=$(ZVONAR_BENCH_T0=$(date +%s%N) "$program" 2>/dev/null | awk '{print $4}')
one() {  # prints "first-paint-ms peak-rss-kB" of one run
  local paint
  paint=$(ZVONAR_BENCH_T0=$(date +%s%N) /usr/bin/time -v -o time.txt "$@" 2>/dev/null |
    awk '{print $2}')
  echo "$paint $(awk -F': ' '/Maximum resident/ {print $2}' time.txt)"
}
median() { sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
: >p.txt
: >m.txt
: >t.txt
for _ in $(seq "$rounds"); do
  one "$program" >>p.txt
  one "$twin" >>t.txt
  one "$minimal" "$size" >>m.txt
done
pp=$(awk '{print $1}' p.txt | median); pr=$(awk '{print $2}' p.txt | median)
tp=$(awk '{print $1}' t.txt | median); tr=$(awk '{print $2}' t.txt | median)
mp=$(awk '{print $1}' m.txt | median); mr=$(awk '{print $2}' m.txt | median)
awk -v pl="$QT_QPA_PLATFORM" -v pp="$pp" -v pr="$pr" -v tp="$tp" -v tr="$tr" -v mp="$mp" \
  -v mr="$mr" -v s="$size" 'BEGIN {
  printf "%-10s %-14s %14.1f %14.1f\n", pl, "zvonar", pp, pr / 1024
  printf "%-10s %-14s %14.1f %14.1f\n", pl, "twin", tp, tr / 1024
  printf "%-10s %-14s %14.1f %14.1f   (window %s)\n", pl, "minimal", mp, mr / 1024, s
  printf "%-10s %-14s %14.2f %14.2f\n", pl, "zvonar/twin", pp / tp, pr / tr
  printf "%-10s %-14s %14.2f %14.2f\n", pl, "zvonar/minimal", pp / mp, pr / mr
}'
