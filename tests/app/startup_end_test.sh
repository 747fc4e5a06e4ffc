#!/usr/bin/env bash
# A shutdown while the start-up waits in a box: the box closes and the program ends with
# status 0, without a write to the port or to the timetable file. The boxes are those of a
# missing and of a damaged Baza.db, of a port that cannot be reached (the relay program with
# no board) and of a second copy. Each case gets a different one of the three signals; the
# cases run side by side, each in a folder of its own.
# Usage: startup_end_test.sh ZVONAR-SIM ZVONAR-NEWDB [ZVONAR-RELAY]
set -uo pipefail
sim=$1
newdb=$2
relay=${3-}
work=$(mktemp -d)
trap 'kill -KILL $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
export LC_ALL=C QT_QPA_PLATFORM=offscreen

# NAME PROGRAM SIGNAL: starts PROGRAM in the working folder, checks that it still waits 3 s later
# (its box open: the start-up has nothing else to wait on, and an end request made before the
# loop would have ended it by then), sends SIGNAL and expects status 0 within 5 s and the
# folder's Baza.db as it was.
signal_in_box() {
  local name=$1 program=$2 signal=$3
  local before
  before=$(sha256sum Baza.db 2>/dev/null || echo none)
  "$program" >"$name.out" 2>"$name.err" &
  local pid=$!
  sleep 3
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "$name: ended before the signal, no box was open" >&2
    cat "$name.out" "$name.err" >&2
    return 1
  fi
  kill -s "$signal" "$pid"
  local status=
  for _ in $(seq 50); do
    if ! kill -0 "$pid" 2>/dev/null; then
      status=0
      wait "$pid" || status=$?
      break
    fi
    sleep 0.1
  done
  if [ -z "$status" ]; then
    echo "$name: still running 5 s after SIG$signal" >&2
    kill -KILL "$pid"
    return 1
  fi
  local after
  after=$(sha256sum Baza.db 2>/dev/null || echo none)
  if [ "$status" -ne 0 ]; then
    echo "$name: SIG$signal in the box, status $status" >&2
    cat "$name.err" >&2
    return 1
  elif grep -q -E '\$(3BC|378|278)' "$name.out"; then
    echo "$name: the port was written after SIG$signal:" >&2
    cat "$name.out" >&2
    return 1
  elif [ "$before" != "$after" ]; then
    echo "$name: Baza.db changed ($before -> $after)" >&2
    return 1
  else
    echo "$name: SIG$signal in the box ended the program, status 0, nothing written"
  fi
}

# The second copy's box, while the first copy runs on the same folder.
second_copy() {
  "$sim" >first.out 2>first.err &
  local first=$! failed=0
  for _ in $(seq 150); do
    grep -q -E '^[0-9:.]+ \$278 ' first.out && break  # its presence tests are done
    sleep 0.1
  done
  signal_in_box second "$sim" TERM || failed=1
  kill -0 "$first" 2>/dev/null || { echo "the first copy ended with the second" >&2; failed=1; }
  kill -TERM "$first"
  wait "$first" 2>/dev/null
  return "$failed"
}

mkdir "$work/missing" "$work/damaged" "$work/port" "$work/second"
head -c 4096 /dev/urandom >"$work/damaged/Baza.db"
(cd "$work/port" && "$newdb" >/dev/null)
(cd "$work/second" && "$newdb" >/dev/null)

case_missing() { signal_in_box missing "$sim" TERM; }
case_damaged() { signal_in_box damaged "$sim" INT; }
case_port() { signal_in_box port "$relay" HUP; }
case_second() { second_copy; }
cases=(missing damaged second)
[ -z "$relay" ] || cases+=(port)
runs=()
for name in "${cases[@]}"; do
  (
    trap 'kill -KILL $(jobs -p) 2>/dev/null || true' EXIT
    cd "$work/$name" && "case_$name"
  ) >"$work/$name.log" 2>&1 &
  runs+=($!)
done
failed=0
for i in "${!cases[@]}"; do
  wait "${runs[$i]}" || failed=1
  cat "$work/${cases[$i]}.log"
done
exit "$failed"
