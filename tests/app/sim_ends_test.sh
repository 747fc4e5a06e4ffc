#!/usr/bin/env bash
# The simulator's ends, seen from outside: SIGTERM, SIGINT and SIGHUP in the middle of a ring
# clear D2 before the program exits with status 0, and a second copy started on the same data
# folder steps back without touching the port while the first rings on. The cases run side
# by side, each in a folder of its own.
# Usage: sim_ends_test.sh ZVONAR-SIM ZVONAR-NEWDB
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/faked_clock.sh"
sim=$1
newdb=$2
work=$(mktemp -d)
trap 'kill -KILL $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
export LC_ALL=C QT_QPA_PLATFORM=offscreen

# Waits until FILE has a line matching PATTERN, for at most SECONDS.
wait_for() {
  local file=$1 pattern=$2 seconds=$3
  for _ in $(seq $((seconds * 10))); do
    grep -q -E "$pattern" "$file" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}


# Starts the simulator in the working folder under a faked clock from TIME, output to
# NAME.out and NAME.err; sets sim_pid.
start_sim() {
  local time=$1 name=$2
  faked_clock "$time" "$sim" >"$name.out" 2>"$name.err" &
  sim_pid=$!
}

# 08:00:00 rings until 08:00:10: the signal comes about a second into the ring. The faked
# clock starts eight seconds early, so starts slowed by a loaded machine (and by the other
# cases starting beside them) still see 08:00:00.
signal_mid_ring() {
  local signal=$1
  start_sim '2024-03-05 07:59:52' "$signal"
  if ! wait_for "$signal.out" '^08:00:00\.[0-9]+ \$3BC 0x00 -> 0x04$' 20; then
    echo "SIG$signal: no ring began" >&2
    kill -KILL "$sim_pid" 2>/dev/null || true
    return 1
  fi
  sleep 1
  kill -s "$signal" "$sim_pid"
  local status=0 last
  wait "$sim_pid" || status=$?
  last=$(grep -E '^[0-9:.]+ \$' "$signal.out" | tail -1)
  if [ "$status" -ne 0 ] || ! [[ $last =~ ^08:00:0[0-9]\.[0-9]+\ \$3BC\ 0x04\ -\>\ 0x00$ ]]; then
    echo "SIG$signal: status $status, last change: $last" >&2
    cat "$signal.out" "$signal.err" >&2
    return 1
  fi
  echo "SIG$signal during the ring: $last, status 0"
}

# A lost display mid-ring: Qt ends the process itself (status 1); the line is cleared first.
display_lost() {
  command -v Xvfb >/dev/null || return 0
  local fd display xvfb
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  read -r -t 10 display <&"$fd" || display=""
  [ -n "$display" ] || return 0
  QT_QPA_PLATFORM=xcb DISPLAY=":$display" start_sim '2024-03-05 07:59:52' display
  if ! wait_for display.out '^08:00:00\.[0-9]+ \$3BC 0x00 -> 0x04$' 20; then
    echo "display: no ring began" >&2
    cat display.out display.err >&2
    return 1
  fi
  sleep 1
  kill "$xvfb"
  local status=0 last
  wait "$sim_pid" || status=$?
  last=$(grep -E '^[0-9:.]+ \$' display.out | tail -1)
  if ! [[ $last =~ ^08:00:0[0-9]\.[0-9]+\ \$3BC\ 0x04\ -\>\ 0x00$ ]]; then
    echo "display lost: status $status, last change: $last" >&2
    cat display.out display.err >&2
    return 1
  fi
  echo "display lost during the ring: $last, status $status"
}

# A second copy on the same folder while the first runs and then rings.
second_copy() {
  local failed=0 first before second
  start_sim '2024-03-05 07:59:52' first
  first=$sim_pid
  if ! wait_for first.out '^[0-9:.]+ \$278 ' 15; then  # the first copy's presence tests are done
    echo "the first copy did not start:" >&2
    cat first.out first.err >&2
    return 1
  fi
  before=$(sha256sum Baza.db)
  timeout 4 "$sim" >second.out 2>second.err &
  second=$!
  sleep 3
  if [ -s second.out ]; then
    echo "the second copy touched the port:" >&2
    cat second.out >&2
    failed=1
  else
    echo "the second copy touched no port"
  fi
  kill "$second" 2>/dev/null || true
  wait "$second" 2>/dev/null || true
  if ! wait_for first.out '^08:00:10\.[0-9]+ \$3BC 0x04 -> 0x00$' 30; then
    echo "the first copy did not ring on:" >&2
    cat first.out first.err >&2
    failed=1
  else
    echo "the first copy rang on: $(grep -c -E '0x00 -> 0x04$' first.out) ring(s)"
  fi
  kill -TERM "$first"
  wait "$first" || { echo "the first copy ended with $?" >&2; failed=1; }
  [ "$before" = "$(sha256sum Baza.db)" ] || { echo "Baza.db changed" >&2; failed=1; }
  return "$failed"
}

cases=("signal_mid_ring TERM" "signal_mid_ring INT" "signal_mid_ring HUP" display_lost
  second_copy)
runs=()
for i in "${!cases[@]}"; do
  mkdir "$work/$i"
  # shellcheck disable=SC2086
  (
    trap 'kill -KILL $(jobs -p) 2>/dev/null || true' EXIT
    cd "$work/$i" && "$newdb" >/dev/null && ${cases[$i]}
  ) >"$work/$i.log" 2>&1 &
  runs+=($!)
done
failed=0
for i in "${!cases[@]}"; do
  wait "${runs[$i]}" || { echo "FAILED: ${cases[$i]}"; failed=1; }
  cat "$work/$i.log"
done
exit "$failed"
